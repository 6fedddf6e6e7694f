#pragma once

#include "platform/gui/CControl.h"

// A momentary button: pressed (1) while the mouse is held inside it. Its image
// holds the up state above the pressed state, each heightOfOneImage high. A
// release inside reports 1 and then 0 to the listener, a release outside
// reports 0 alone.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    ~CKickButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;

    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    CCoord heightOfOneImage;
    CPoint offset;
    float entryState;
};
