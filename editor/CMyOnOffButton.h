#pragma once

#include "platform/gui/COnOffButton.h"

// The on/off buttons of the switch parameters: the kit's toggle behind the
// editor's click filter. In the older kit the toggle reads the value as the
// parameter does: from 0.5 up it is on, and a press turns it off.
class CMyOnOffButton : public COnOffButton {
public:
    CMyOnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background, long style);
    ~CMyOnOffButton() override;

#if LOWTIDE_OLD_KIT
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
#else
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
#endif
};
