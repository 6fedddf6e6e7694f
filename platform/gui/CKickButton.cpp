/*
 * Shows and reports a button that is down only during a press. entryState, taken at the press, is
 * the value followPress restores outside the button and inverts inside it.
 */
#include "platform/gui/CKickButton.h"

#include "platform/gui/CControlListener.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                         CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset), entryState(0.0f)
{
}

CKickButton::~CKickButton() {}

void CKickButton::draw(CDrawContext* context)
{
    drawSubImage(context, background, getValue() == getMax() ? 1 : 0, heightOfOneImage, offset);
}

void CKickButton::followPress(const CPoint& where)
{
    if (size.pointInside(where))
        setValue(entryState == 0.0f ? 1.0f : 0.0f);
    else
        setValue(entryState);
    if (isDirty())
        invalid();
}

#if LOWTIDE_OLD_KIT
void CKickButton::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!takesClick(context, buttons))
        return;
    entryState = getValue();
    // The whole mask must match, so the left button plus a modifier bit is not followed here,
    // while the newer kit's onMouseDown tests only the left bit.
    if (buttons != kLButton)
        return;
    trackMouse(context, where, kLButton, [this](const CPoint& at) { followPress(at); });
    tellListener(context);
}
#else
CMouseEventResult CKickButton::onMouseDown(CPoint& where, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    entryState = getValue();
    beginEdit();
    // Handled as a move too, so the button shows pressed before the mouse moves.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CKickButton::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kLButton)
        followPress(where);
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const long&)
{
    // From an entry value of 0, a release inside reports 1 and then 0, one outside only 0. Both
    // reports come before endEdit, within the edit begun at the press.
    if (getValue() != 0.0f && listener)
        listener->valueChanged(this);
    setValue(0.0f);
    if (listener)
        listener->valueChanged(this);
    if (isDirty())
        invalid();
    endEdit();
    return kMouseEventHandled;
}
#endif
