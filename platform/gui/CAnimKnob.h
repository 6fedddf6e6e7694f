#pragma once

#include "platform/gui/CControl.h"

// A knob drawn from a film strip of subPixmaps images stacked vertically,
// each heightOfOneImage high. In the editor's linear knob mode the value
// follows the vertical distance dragged (up raises it, kLinearRange pixels
// for the whole range); otherwise it follows the mouse's angle around the
// knob's centre over the 270 degrees from lower left to lower right.
class CAnimKnob : public CControl {
public:
    static const CCoord kLinearRange = 200;

    CAnimKnob(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
              CBitmap* background, const CPoint& offset = CPoint());
    ~CAnimKnob() override;

    void draw(CDrawContext* context) override;
#if LOWTIDE_OLD_KIT
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
#endif

    long getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    // A drag begins at where: the editor's knob mode and the value at the press are taken.
    void startDrag(const CPoint& where);
    void followMouse(const CPoint& where, CDrawContext* context = nullptr);

    long subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
    long mode;
    CPoint firstPoint;
    float entryValue;
};
