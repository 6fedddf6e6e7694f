/*
 * Maps a value to the vertical place of a handle, and mouse movement back to a value.
 * getHandleRect and valueAtHandleTop are inverse mappings up to pixel rounding. startDrag records
 * the press point and value, and followDrag works out each new value from those two, so a press
 * must come before the moves.
 */
#include "platform/gui/CVerticalSlider.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"

// minPos is kept relative to the slider's top: with size.top 100, iMinPos 110 and iMaxPos 190 it
// is 10, and rangeHandle is 80.
CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                                 long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                                 long style)
    : CControl(size, listener, tag, background),
      handle(handle),
      offset(offset),
      style(style),
      minPos(iMinPos - size.top),
      rangeHandle(iMaxPos - iMinPos),
      widthOfSlider(1),
      heightOfSlider(1),
      entryValue(0.0f)
{
    if (handle) {
        handle->remember();
        widthOfSlider = handle->getWidth();
        heightOfSlider = handle->getHeight();
    }
}

CVerticalSlider::~CVerticalSlider()
{
    if (handle)
        handle->forget();
}

CRect CVerticalSlider::getHandleRect(float val) const
{
    const float position = normalized(val);
    const float fromTop = (style & kTop) ? position : 1.0f - position;
    // With size.top 100, minPos 10 and rangeHandle 80, a fromTop of 0.75 gives 100 + 10 + 60 =
    // 170.
    const CCoord top = size.top + minPos + static_cast<CCoord>(fromTop * static_cast<float>(rangeHandle));
    return CRect(size.left, top, size.left + widthOfSlider, top + heightOfSlider);
}

float CVerticalSlider::valueAtHandleTop(double top) const
{
    // With no travel the handle counts as at the top, which avoids a division by zero.
    double fromTop = rangeHandle > 0 ? (top - size.top - minPos) / static_cast<double>(rangeHandle) : 0.0;
    if (fromTop < 0.0)
        fromTop = 0.0;
    if (fromTop > 1.0)
        fromTop = 1.0;
    const double position = (style & kTop) ? fromTop : 1.0 - fromTop;
    return vmin + static_cast<float>(position) * (vmax - vmin);
}

void CVerticalSlider::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size, offset);
    if (handle) {
        CRect r = getHandleRect(getValue());
        r.bound(size);
        handle->draw(context, r, CPoint(0, 0));
    }
}

void CVerticalSlider::startDrag(const CPoint& where, CDrawContext* context)
{
    const CRect knob = getHandleRect(getValue());
    if (where.v < knob.top || where.v >= knob.bottom) {
        // Half the handle's height is taken off so that its middle, not its top edge, lands on the
        // mouse.
        setValue(valueAtHandleTop(static_cast<double>(where.v) - heightOfSlider / 2.0));
        reportIfDirty(context);
    }
    firstPoint = where;
    entryValue = getValue();
}

void CVerticalSlider::followDrag(const CPoint& where, CDrawContext* context)
{
    if (rangeHandle <= 0)
        return;
    // Measured from the press, not the last move, so rounding does not build up: 20 pixels down
    // over a range of 80 is a quarter of the value range, subtracted with kBottom.
    const float moved = static_cast<float>(where.v - firstPoint.v) / static_cast<float>(rangeHandle);
    const float change = moved * (vmax - vmin);
    setValue((style & kTop) ? entryValue + change : entryValue - change);
    bounceValue();
    reportIfDirty(context);
}

#if LOWTIDE_OLD_KIT
void CVerticalSlider::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    if (!beginClickWithDefault(context, buttons))
        return;
    startDrag(where, context);
    trackMouse(context, where, buttons, [this, context](const CPoint& at) { followDrag(at, context); });
    endEdit();
}
#else
CMouseEventResult CVerticalSlider::onMouseDown(CPoint& where, const long& buttons)
{
    const CMouseEventResult start = beginPressWithDefault(buttons);
    // CFrame follows a press only on kMouseEventHandled, so after any other result no drag or
    // release arrives.
    if (start != kMouseEventHandled)
        return start;
    startDrag(where);
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kLButton)
        followDrag(where);
    return kMouseEventHandled;
}

CMouseEventResult CVerticalSlider::onMouseUp(CPoint&, const long&)
{
    endEdit();
    return kMouseEventHandled;
}
#endif
