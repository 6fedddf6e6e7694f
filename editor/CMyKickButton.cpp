#include "editor/CMyKickButton.h"

#include "editor/shouldIgnoreMouseDown.h"

#include "platform/gui/CDrawContext.h"

CMyKickButton::CMyKickButton(const CRect& size, CControlListener* listener, long tag, long heightOfOneImage,
                             CBitmap* background, const CPoint& offset)
    : CKickButton(size, listener, tag, heightOfOneImage, background, offset)
{
}

CMyKickButton::~CMyKickButton() {}

#if LOWTIDE_OLD_KIT
void CMyKickButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    buttons = context->resolveButtons(buttons);
    if (shouldIgnoreMouseDown(this, where, buttons))
        return;
    // The kit's button: only exactly the left button presses it, and it
    // reports once after the release, with no edit around it.
    CKickButton::mouse(context, where, buttons);
}
#else
CMouseEventResult CMyKickButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (shouldIgnoreMouseDown(this, where, buttons))
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    return CKickButton::onMouseDown(where, buttons);
}
#endif
