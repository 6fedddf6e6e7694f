#pragma once

#include "platform/gui/CControl.h"

// A display of one image of a film strip chosen by the value; it takes no clicks.
class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps, CCoord heightOfOneImage,
                 CBitmap* background, const CPoint& offset = CPoint());
    ~CMovieBitmap() override;

    void draw(CDrawContext* context) override;

    long getNumSubPixmaps() const { return subPixmaps; }
    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    long subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};
