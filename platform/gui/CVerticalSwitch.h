#pragma once

#include "platform/gui/CControl.h"

// A switch of iMaxPositions positions stacked from top to bottom, drawn from
// a strip of subPixmaps images. A press or drag at a position gives value
// k / (iMaxPositions - 1) for the k-th position from the top.
class CVerticalSwitch : public CControl {
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                    CCoord heightOfOneImage, long iMaxPositions, CBitmap* background,
                    const CPoint& offset = CPoint());
    ~CVerticalSwitch() override;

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
    long getNumPositions() const { return iMaxPositions; }

protected:
    // Pixels per position: the height of one image over the positions.
    double positionPitch() const;
    // The value of the position at where, counted from the top, for
    // positions pitch pixels apart.
    float valueAt(const CPoint& where, double pitch) const;

    long subPixmaps;
    CCoord heightOfOneImage;
    long iMaxPositions;
    CPoint offset;
    // Pixels per position, taken at the press.
    double coef;
};
