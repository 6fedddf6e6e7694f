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

float CVerticalSwitch::valueAt(const CPoint& where) const
{
    float v = 0.0f;
    if (iMaxPositions > 1 && coef > 0.0) {
        const long k = static_cast<long>(static_cast<double>(where.v - size.top) / coef);
        v = static_cast<float>(k) / static_cast<float>(iMaxPositions - 1);
    }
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
    coef = static_cast<double>(heightOfOneImage) / static_cast<double>(iMaxPositions);
    trackMouse(context, where, buttons, [this, context](const CPoint& at) {
        setValue(valueAt(at));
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
    coef = static_cast<double>(heightOfOneImage) / static_cast<double>(iMaxPositions);
    return onMouseMoved(where, buttons);
}

CMouseEventResult CVerticalSwitch::onMouseMoved(CPoint& where, const long& buttons)
{
    if (buttons & kLButton) {
        setValue(valueAt(where));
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
