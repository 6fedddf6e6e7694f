#include "editor/CMyKickButton.h"

#include "editor/shouldIgnoreMouseDown.h"

CMyKickButton::CMyKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                             CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, heightOfOneImage, background, offset)
{
}

CMyKickButton::~CMyKickButton() {}

CMouseEventResult CMyKickButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (shouldIgnoreMouseDown(this, where, buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CKickButton::onMouseDown(where, buttons);
}
