/*
 * Implements the value handling that controls share: storing a value, deciding whether it needs
 * drawing, and reporting changes. A click opens an edit, changes the value, and reportIfDirty
 * passes the change to the listener and requests a redraw; drawRect then records what was drawn,
 * which settles the comparison in isDirty. The two kits differ in how a click is followed: the
 * older one polls the mouse in a loop, the other answers separate mouse events.
 */
#include "platform/gui/CControl.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/VSTGUIEditorInterface.h"

#include <cmath>
#if LOWTIDE_OLD_KIT
#include <chrono>
#include <thread>
#endif

// The old value starts at 1 and the value at 0, so a new control is dirty until it is first drawn
// or marked clean.
CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size),
      listener(listener),
      tag(tag),
      value(0.0f),
      oldValue(1.0f),
      defaultValue(0.5f),
      vmin(0.0f),
      vmax(1.0f)
{
    if (background)
        setBackground(background);
}

CControl::~CControl() {}

void CControl::bounceValue()
{
    const float v = value.load();
    if (v > vmax)
        value.store(vmax);
    else if (v < vmin)
        value.store(vmin);
}

void CControl::beginEdit()
{
    if (listener)
        listener->controlBeginEdit(this);
    if (getFrame())
        getFrame()->beginEdit(tag);
}

void CControl::endEdit()
{
    if (listener)
        listener->controlEndEdit(this);
    if (getFrame())
        getFrame()->endEdit(tag);
}

bool CControl::checkDefaultValue(long buttons, CDrawContext* context)
{
    // An exact match: holding Shift as well makes this an ordinary click.
    if (buttons != (kLButton | kControl))
        return false;
    value.store(getDefaultValue());
    if (isDirty())
        tellListener(context);
    return true;
}

void CControl::tellListener(CDrawContext* context)
{
    if (!listener)
        return;
#if LOWTIDE_OLD_KIT
    listener->valueChanged(context, this);
#else
    (void)context;
    listener->valueChanged(this);
#endif
}

void CControl::doIdleStuff()
{
    if (getEditor())
        getEditor()->doIdleStuff();
}

void CControl::setDirty(bool val)
{
    if (!val)
        oldValue.store(value.load());
    CView::setDirty(val);
}

bool CControl::isDirty() const
{
    return value.load() != oldValue.load() || CView::isDirty();
}

void CControl::drawRect(CDrawContext* context, const CRect& updateRect)
{
    // Read before drawing, because another thread may store a new value meanwhile; recording that
    // later value would hide a change not yet on screen.
    const float drawn = value.load();
    CView::drawRect(context, updateRect);
    oldValue.store(drawn);
}

#if LOWTIDE_OLD_KIT
void CControl::trackMouse(CDrawContext* context, CPoint& where, long buttons,
                          const std::function<void(const CPoint&)>& turn)
{
    // The first turn uses the press position before any polling, so even a very short click acts
    // once. Pressing or releasing a modifier also ends the loop, as the whole button mask is
    // compared.
    do {
        turn(where);
        // The mouse is polled, not waited for: a pause per turn keeps the
        // loop from taking a whole processor while the user holds a button.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        context->getMouseLocation(where);
        doIdleStuff();
    } while (context->getMouseButtons() == buttons);
}

bool CControl::takesClick(CDrawContext* context, long& buttons)
{
    // Written back to the caller, because a mask left at -1 could not serve for later comparison
    // with the held buttons.
    buttons = context->resolveButtons(buttons);
    return getMouseEnabled() && (buttons & kLButton);
}

bool CControl::beginClickWithDefault(CDrawContext* context, long& buttons)
{
    // The default is handled before beginEdit, so a false answer leaves no edit open.
    if (!takesClick(context, buttons) || checkDefaultValue(buttons, context))
        return false;
    beginEdit();
    return true;
}
#else
CMouseEventResult CControl::onMouseDown(CPoint&, const long&)
{
    return kMouseEventNotHandled;
}

CMouseEventResult CControl::beginPressWithDefault(long buttons)
{
    if (!(buttons & kLButton))
        return kMouseEventNotHandled;
    // Opened before the default is set, so that the listener hears of that change inside the
    // gesture.
    beginEdit();
    if (checkDefaultValue(buttons)) {
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    return kMouseEventHandled;
}
#endif

float CControl::normalized(float val) const
{
    const float range = vmax - vmin;
    float position = range > 0.0f ? (val - vmin) / range : 0.0f;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(position >= 0.0f))
        position = 0.0f;
    if (position > 1.0f)
        position = 1.0f;
    return position;
}

void CControl::reportIfDirty(CDrawContext* context)
{
    if (isDirty())
        tellListener(context);
    // Asked again because the listener may have marked the control clean.
    if (isDirty())
        invalid();
}

long CControl::subImageIndex(float val, long count) const
{
    if (count <= 1)
        return 0;
    // Adding 0.5 before truncation rounds to the nearest image: with 5 images, position 0.6 gives
    // 2.9 and so index 2.
    return static_cast<long>(normalized(val) * static_cast<float>(count - 1) + 0.5f);
}

void CControl::drawSubImage(CDrawContext* context, CBitmap* strip, long index, CCoord height,
                            const CPoint& offset)
{
    if (!strip)
        return;
    strip->draw(context, size, CPoint(offset.h, offset.v + index * height));
}
