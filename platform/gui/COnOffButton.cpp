#include "platform/gui/COnOffButton.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/VSTGUIEditorInterface.h"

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
    const CCoord off = getValue() != 0.0f ? background->getHeight() / 2 : 0;
    background->draw(context, size, CPoint(0, off));
}

CMouseEventResult COnOffButton::onMouseDown(CPoint&, const long& buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Off when the value's integer part is non-zero, on otherwise.
    setValue(std::fabs(getValue()) >= 1.0f ? 0.0f : 1.0f);
    invalid();
    if (getEditor())
        getEditor()->doIdleStuff();
    beginEdit();
    if (listener)
        listener->valueChanged(this);
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
