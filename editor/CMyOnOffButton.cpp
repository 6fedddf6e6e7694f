#include "editor/CMyOnOffButton.h"

#include "editor/shouldIgnoreMouseDown.h"

CMyOnOffButton::CMyOnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                               long style)
    : COnOffButton(size, listener, tag, background, style)
{
}

CMyOnOffButton::~CMyOnOffButton() {}

CMouseEventResult CMyOnOffButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (shouldIgnoreMouseDown(this, where, buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return COnOffButton::onMouseDown(where, buttons);
}
