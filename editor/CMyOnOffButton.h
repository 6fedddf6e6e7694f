#pragma once

#include "platform/gui/COnOffButton.h"

// The on/off buttons of the switch parameters: the kit's toggle behind the
// editor's click filter.
class CMyOnOffButton : public COnOffButton {
public:
    CMyOnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style);
    ~CMyOnOffButton() override;

    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
};
