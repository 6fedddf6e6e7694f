#pragma once

#include "platform/gui/CControl.h"

// A fader: a background image and a handle image that travels between two
// positions of the handle's top edge, iMinPos and iMaxPos, given in the
// coordinates of the slider's container. With kBottom (the default) the top
// end is the maximum; with kTop it is the minimum. A press on the handle
// drags it from where it is; a press beside it first centres it on the mouse.
class CVerticalSlider : public CControl {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
                    CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(), long style = kBottom);
    ~CVerticalSlider() override;

    void draw(CDrawContext* context) override;
#if LOWTIDE_OLD_KIT
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
#endif

    // The handle's rectangle for a value, in the container's coordinates.
    CRect getHandleRect(float val) const;
    CBitmap* getHandle() const { return handle; }
    long getStyle() const { return style; }

protected:
    // The value whose handle top is at top (container coordinates).
    float valueAtHandleTop(double top) const;
    // A drag begins at where: a press beside the handle first centres it there.
    void startDrag(const CPoint& where, CDrawContext* context = nullptr);
    void followDrag(const CPoint& where, CDrawContext* context = nullptr);

    CBitmap* handle;
    CPoint offset;
    long style;
    CCoord minPos;  // the handle's highest top edge, from the slider's top
    CCoord rangeHandle;
    CCoord widthOfSlider;
    CCoord heightOfSlider;
    CPoint firstPoint;
    float entryValue;
};
