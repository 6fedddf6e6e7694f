#pragma once

#include "platform/gui/CControl.h"

// A momentary button: pressed (1) while the mouse is held inside it. Its image
// holds the up state above the pressed state, each heightOfOneImage high. A
// release inside reports 1 and then 0 to the listener, a release outside
// reports 0 alone.
//
// In the older kit the button follows a press of exactly the left button
// until it is released and then reports once, whatever the value then; it
// begins and ends no edit, and the value stays what it was at the release.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());
    ~CKickButton() override;

    void draw(CDrawContext* context) override;
#if LOWTIDE_OLD_KIT
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override;
#endif

    CCoord getHeightOfOneImage() const { return heightOfOneImage; }

protected:
    // The value while the press goes on: the opposite of the value at the
    // press inside the button, that value outside; redrawn when it changed.
    void followPress(const CPoint& where);

    CCoord heightOfOneImage;
    CPoint offset;
    float entryState;
};
