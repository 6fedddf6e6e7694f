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
#if LOWTIDE_OLD_KIT
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
#endif

    long getStyle() const { return style; }

protected:
    // The kit's toggle: off when the value's integer part is non-zero, on otherwise.
    float toggledValue() const;
    // A press that passed the filters: the new value is shown, the idle
    // processing runs, then the listener hears of it inside an edit.
    void press(float newValue, CDrawContext* context);

    long style;
};
