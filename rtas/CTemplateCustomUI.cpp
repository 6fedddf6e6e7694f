// The RTAS plug-in window's size, fixed whatever the editor's own rectangle.

#include "platform/rtas/CTemplateCustomUI.h"

void CTemplateCustomUI::GetEditorWindowRect(std::int16_t* left, std::int16_t* top, std::int16_t* right,
                                            std::int16_t* bottom)
{
    windowRect.top = 0;
    windowRect.left = 0;
    windowRect.bottom = 182;
    windowRect.right = 517;
    *left = windowRect.left;
    *top = windowRect.top;
    *right = windowRect.right;
    *bottom = windowRect.bottom;
}
