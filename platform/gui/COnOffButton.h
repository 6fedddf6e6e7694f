#pragma once

#include "platform/gui/CControl.h"

// A button that toggles between 0 and 1 on each press, drawn from an image
// with the off state above and the on state below; any non-zero value shows
// as on.
class COnOffButton : public CControl {
public:
    enum {
        kPreListenerUpdate = 0,  // redrawn before the listener hears of the change
    };

    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = kPreListenerUpdate);
    ~COnOffButton() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;

    long getStyle() const { return style; }

protected:
    long style;
};
