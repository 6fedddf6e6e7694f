/*
 * Puts the click filter in front of the kit's toggle, in one form for each kit.
 */
#include "editor/CMyOnOffButton.h"

#include "editor/shouldIgnoreMouseDown.h"

#include "platform/gui/CDrawContext.h"

CMyOnOffButton::CMyOnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                               long style)
    : COnOffButton(size, listener, tag, background, style)
{
}

CMyOnOffButton::~CMyOnOffButton() {}

#if LOWTIDE_OLD_KIT
void CMyOnOffButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    // Must precede the filter, which tests single button bits: the default of -1 has every bit
    // set.
    buttons = context->resolveButtons(buttons);
    if (shouldIgnoreMouseDown(this, where, buttons))
        return;
    // Exactly 0.5 counts as on, so a press there gives 0.
    press(getValue() < 0.5f ? 1.0f : 0.0f, context);
}
#else
CMouseEventResult CMyOnOffButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (shouldIgnoreMouseDown(this, where, buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COnOffButton::onMouseDown(where, buttons);
}
#endif
