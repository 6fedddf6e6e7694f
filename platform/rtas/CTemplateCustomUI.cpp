#include "platform/rtas/CTemplateCustomUI.h"

#include "platform/vst/AudioEffect.h"

CTemplateCustomUI::CTemplateCustomUI(AudioEffect* effect)
    : editor(effect ? effect->getEditor() : nullptr), windowRect{0, 0, 0, 0}
{
}

CTemplateCustomUI::~CTemplateCustomUI() = default;

void CTemplateCustomUI::GetRect(std::int16_t* left, std::int16_t* top, std::int16_t* right, std::int16_t* bottom)
{
    GetEditorWindowRect(left, top, right, bottom);
}
