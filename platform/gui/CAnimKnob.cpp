/*
 * Turns mouse positions into knob values and draws the film strip image for the current value. A
 * press stores the mode, position and value in startDrag(), and followMouse() computes later
 * values from them. Both kit variants share these two methods and close the gesture with
 * endEdit().
 */
#include "platform/gui/CAnimKnob.h"

#include "platform/gui/CDrawContext.h"
#include "platform/gui/VSTGUIEditorInterface.h"

#include <cmath>

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                     CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset),
      mode(kCircularMode),
      entryValue(0.0f)
{
}

CAnimKnob::~CAnimKnob() {}

void CAnimKnob::draw(CDrawContext* context)
{
    drawSubImage(context, background, subImageIndex(getValue(), subPixmaps), heightOfOneImage, offset);
}

void CAnimKnob::startDrag(const CPoint& where)
{
    // The mode is read once per press, so a change of the global setting during a drag takes
    // effect at the next one. Without an editor the knob is circular.
    mode = getEditor() ? getEditor()->getKnobMode() : static_cast<long>(kCircularMode);
    firstPoint = where;
    entryValue = getValue();
}

#if LOWTIDE_OLD_KIT
void CAnimKnob::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!beginClickWithDefault(context, buttons))
        return;
    startDrag(where);
    // At the press itself a linear drag has not moved: the value stays.
    trackMouse(context, where, buttons, [this, context](const CPoint& at) { followMouse(at, context); });
    endEdit();
}
#else
CMouseEventResult CAnimKnob::onMouseDown(CPoint& where, const long& buttons)
{
    const CMouseEventResult start = beginPressWithDefault(buttons);
    // Any other result means no drag starts, and it is passed on unchanged.
    if (start != kMouseEventHandled)
        return start;
    startDrag(where);
    // In a circular mode the value jumps to the pressed angle at once; a linear drag has no
    // distance yet.
    if (mode != kLinearMode)
        followMouse(where);
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kLButton)
        followMouse(where);
    return kMouseEventHandled;
}

CMouseEventResult CAnimKnob::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}
#endif

void CAnimKnob::followMouse(const CPoint& where, CDrawContext* context)
{
    const float range = vmax - vmin;
    if (mode == kLinearMode) {
        const float dragged = static_cast<float>(firstPoint.v - where.v);
        // Measured from the press, not from the last move, so rounding does not build up. With a
        // range of 1, dragging up 50 pixels adds 50 / 200 = 0.25.
        setValue(entryValue + dragged * range / static_cast<float>(kLinearRange));
    } else {
        // Angle from straight up, clockwise; the scale spans -135 to +135 degrees.
        const double dx = static_cast<double>(where.h) - (size.left + size.width() / 2.0);
        const double dy = static_cast<double>(where.v) - (size.top + size.height() / 2.0);
        // The exact centre has no angle, so the value stays as it is.
        if (dx == 0.0 && dy == 0.0)
            return;
        const double pi = 3.14159265358979323846;
        // Swapping the arguments and negating dy puts zero at the top. Straight up gives 0.75 /
        // 1.5 = 0.5 of the range. Straight down gives 1.75 / 1.5, about 1.17, which is outside the
        // range when bounceValue() is called.
        const double angle = std::atan2(dx, -dy);
        setValue(vmin + static_cast<float>((angle + 0.75 * pi) / (1.5 * pi)) * range);
    }
    bounceValue();
    reportIfDirty(context);
}
