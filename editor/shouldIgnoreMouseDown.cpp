/*
 * Runs its tests in a fixed order, and the first that applies decides.
 */
#include "editor/shouldIgnoreMouseDown.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"

bool shouldIgnoreMouseDown(CControl* control, CPoint&, const long& buttons)
{
    if (!control->getMouseEnabled())
        return true;
    if (!(buttons & kLButton))
        return true;
    CControlListener* listener = control->getListener();
    // With no listener nobody can claim a modifier click, so the press goes through.
    if (!listener)
        return false;
    if (!(buttons & kModifierButtons))
        return false;
    return listener->controlModifierClicked(control, buttons) != 0;
}
