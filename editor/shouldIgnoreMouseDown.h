#pragma once

#include "platform/gui/CPoint.h"

class CControl;

// The click filter in front of every custom control's press: true swallows
// the press (the control answers that it needs no more events). A control
// that is not mouse-enabled, a press without the left button, and a modifier
// click that the listener claims are swallowed; everything else goes on to
// the kit's handling. The position is not looked at.
bool shouldIgnoreMouseDown(CControl* control, CPoint& where, const long& buttons);
