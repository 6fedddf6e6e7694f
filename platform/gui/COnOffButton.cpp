/*
 * Toggles a two-state control as soon as it is pressed. Either kit's mouse handler filters the
 * click, then hands toggledValue to press, which completes the whole edit, so no drag or release
 * is needed.
 */
#include "platform/gui/COnOffButton.h"

#include "platform/gui/CBitmap.h"

#include <cmath>

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           long style)
    : CControl(size, listener, tag, background), style(style)
{
}

COnOffButton::~COnOffButton() {}

void COnOffButton::draw(CDrawContext* context)
{
    if (!background)
        return;
    // With an image 40 high, the on state starts 20 down.
    const CCoord off = getValue() != 0.0f ? background->getHeight() / 2 : 0;
    background->draw(context, size, CPoint(0, off));
}

float COnOffButton::toggledValue() const
{
    // A value of 0.5 is drawn as on yet toggles to 1, since only a magnitude of 1 or more turns
    // off.
    return std::fabs(getValue()) >= 1.0f ? 0.0f : 1.0f;
}

void COnOffButton::press(float newValue, CDrawContext* context)
{
    setValue(newValue);
    invalid();
    doIdleStuff();
    beginEdit();
    tellListener(context);
    endEdit();
}

#if LOWTIDE_OLD_KIT
void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (!takesClick(context, buttons))
        return;
    press(toggledValue(), context);
}
#else
CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    press(toggledValue(), nullptr);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
#endif
