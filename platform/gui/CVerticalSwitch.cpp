/*
 * Turns the mouse's height within the switch into one of iMaxPositions evenly spaced values and
 * draws the image for the value. The press fixes the pitch in coef and the moves that follow pass
 * it to valueAt, so coef must be set before the first move is handled.
 */
#include "platform/gui/CVerticalSwitch.h"

#include "platform/gui/CDrawContext.h"

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                                 CCoord heightOfOneImage, long iMaxPositions, CBitmap* background,
                                 const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      iMaxPositions(iMaxPositions),
      offset(offset),
      coef(1.0)
{
}

CVerticalSwitch::~CVerticalSwitch() {}

void CVerticalSwitch::draw(CDrawContext* context)
{
    drawSubImage(context, background, subImageIndex(getValue(), subPixmaps), heightOfOneImage, offset);
}

double CVerticalSwitch::positionPitch() const
{
    // An image 60 high with 4 positions gives 15 pixels each.
    return static_cast<double>(heightOfOneImage) / static_cast<double>(iMaxPositions);
}

float CVerticalSwitch::valueAt(const CPoint& where, double pitch) const
{
    float v = 0.0f;
    // A single position has no spacing to divide by and yields 0.
    if (iMaxPositions > 1 && pitch > 0.0) {
        // Truncated toward zero: a little above the top still counts as the top position.
        const long k = static_cast<long>(static_cast<double>(where.v - size.top) / pitch);
        // At 35 pixels down with a pitch of 15 and 4 positions, k is 2 and the value 2 / 3.
        v = static_cast<float>(k) / static_cast<float>(iMaxPositions - 1);
    }
    // A drag may leave the switch: 60 pixels down gives k 4 and 4 / 3, held at 1.
    if (v > 1.0f)
        v = 1.0f;
    else if (v < 0.0f)
        v = 0.0f;
    return v;
}

#if LOWTIDE_OLD_KIT
void CVerticalSwitch::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!beginClickWithDefault(context, buttons))
        return;
    coef = positionPitch();
    trackMouse(context, where, buttons, [this, context](const CPoint& at) {
        setValue(valueAt(at, coef));
        reportIfDirty(context);
    });
    endEdit();
}
#else
CMouseEventResult CVerticalSwitch::onMouseDown(CPoint& where, const long& buttons)
{
    const CMouseEventResult start = beginPressWithDefault(buttons);
    if (start != kMouseEventHandled)
        return start;
    coef = positionPitch();
    // The press sets the value too, without waiting for a move.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CVerticalSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kLButton) {
        setValue(valueAt(where, coef));
        reportIfDirty();
    }
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSwitch::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}
#endif
