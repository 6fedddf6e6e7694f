/*
 * Forwards the host's window events to the effect's editor. The window pointer doubles as the open
 * state: Open sets it, Close clears it, and the other events are dropped while it is null.
 */
#include "platform/rtas/CTemplateCustomUI.h"

#include "platform/gui/AEffGUIEditor.h"
#include "platform/vst/AudioEffect.h"

CTemplateCustomUI::CTemplateCustomUI(AudioEffect* effect)
    : editor(effect ? effect->getEditor() : nullptr),
      guiEditor(dynamic_cast<AEffGUIEditor*>(editor)),
      windowRect{0, 0, 0, 0},
      window(nullptr)
{
}

CTemplateCustomUI::~CTemplateCustomUI()
{
    Close();
}

void CTemplateCustomUI::GetRect(std::int16_t* left, std::int16_t* top, std::int16_t* right, std::int16_t* bottom)
{
    GetEditorWindowRect(left, top, right, bottom);
}

bool CTemplateCustomUI::Open(void* newWindow)
{
    if (!editor || !newWindow)
        return false;
    // A window opened again without a close: the editor moves to the new one.
    Close();
    window = newWindow;
    // The window stays set even when the editor refuses to open, so a later Close still reaches
    // the editor.
    return editor->open(window);
}

void CTemplateCustomUI::Idle()
{
    // A set window implies an editor, since Open refuses without one.
    if (window)
        editor->idle();
}

void CTemplateCustomUI::Draw(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
{
    if (!window || !guiEditor)
        return;
    ERect area;
    area.left = left;
    area.top = top;
    area.right = right;
    area.bottom = bottom;
    guiEditor->draw(&area);
}

void CTemplateCustomUI::Mouse(std::int32_t x, std::int32_t y)
{
    if (window && guiEditor)
        guiEditor->mouse(x, y);
}

void CTemplateCustomUI::Close()
{
    if (!window)
        return;
    // Cleared first, so a call that comes back during the editor's close finds the view already
    // closed.
    window = nullptr;
    editor->close();
}
