#pragma once

#include "platform/gui/CView.h"

#include <atomic>
#if LOWTIDE_OLD_KIT
#include <functional>
#endif

class CBitmap;
class CControlListener;

// Styles of controls and labels.
enum CControlEnum {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 3,
    kRight = 1 << 4,
    kTop = 1 << 5,
    kBottom = 1 << 6,
    kNoFrame = 1 << 14,
};

// A view with a value from vmin to vmax (0 to 1 unless set), a tag and a
// listener. It is dirty when its value differs from the value it last drew
// (its old value) or when it is marked; drawing makes it clean.
//
// setValue, setOldValue, setDirty and the getters may be called from any
// thread while the user-interface thread draws: the value, the old value and
// the mark are atomics, and drawing records the value it drew, so a change
// made during a redraw is drawn at the next one.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0, CBitmap* background = nullptr);
    ~CControl() override;

    virtual void setValue(float val) { value.store(val); }
    virtual float getValue() const { return value.load(); }
    virtual void setOldValue(float val) { oldValue.store(val); }
    virtual float getOldValue() const { return oldValue.load(); }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    // Keeps the value within vmin and vmax.
    virtual void bounceValue();

    virtual void setTag(long val) { tag = val; }
    long getTag() const { return tag; }
    virtual void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Gesture brackets: to the listener, then to the editor as the tag's
    // begin and end of edit.
    virtual void beginEdit();
    virtual void endEdit();

    // A press of exactly the left button and command sets the default value
    // and tells the listener when that changed the value; true when it did act.
    // context: the click's, in the older kit.
    virtual bool checkDefaultValue(long buttons, CDrawContext* context = nullptr);

    void setDirty(bool val = true) override;
    bool isDirty() const override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;

#if !LOWTIDE_OLD_KIT
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override;
#endif

protected:
#if LOWTIDE_OLD_KIT
    // How the older kit's controls follow a click: turn(where) with the
    // press's position, then the mouse's position is read into where and the
    // idle processing runs, and so on for as long as the buttons held equal
    // buttons.
    void trackMouse(CDrawContext* context, CPoint& where, long buttons,
                    const std::function<void(const CPoint&)>& turn);
    // Whether the control takes a click, with buttons resolved (-1: the ones
    // held now): it is mouse-enabled and the left button is held.
    bool takesClick(CDrawContext* context, long& buttons);
    // The start of a click on a control that has a default value, with
    // buttons resolved (-1: the ones held now): false when the control does
    // not take it (not mouse-enabled, no left button) or when a command-click
    // has set the default; otherwise the edit has begun and the click goes on.
    bool beginClickWithDefault(CDrawContext* context, long& buttons);
#else
    // The start of a press on a control that has a default value: without
    // the left button kMouseEventNotHandled; the edit begins; a command-click
    // then sets the default, ends the edit and gives
    // kMouseDownEventHandledButDontNeedMovedOrUpEvents; anything else gives
    // kMouseEventHandled and the press goes on.
    CMouseEventResult beginPressWithDefault(long buttons);
#endif
    // The listener hears of the control's change (with the click's drawing
    // context in the older kit).
    void tellListener(CDrawContext* context);
    // Tells the listener of a change and asks for a redraw, each only while
    // the control is dirty.
    void reportIfDirty(CDrawContext* context = nullptr);
    // The editor's idle processing from inside a click: it redraws, idles
    // the editor and the host.
    void doIdleStuff();
    // Where val stands between vmin and vmax, from 0 to 1; NaN counts as 0.
    float normalized(float val) const;
    // The sub-image of a strip of count images that a value between vmin and
    // vmax shows: the first for vmin, the last for vmax, the nearest between.
    long subImageIndex(float val, long count) const;
    // Draws sub-image index of a vertical strip whose images are height high.
    void drawSubImage(CDrawContext* context, CBitmap* strip, long index, CCoord height, const CPoint& offset);

    CControlListener* listener;
    long tag;
    std::atomic<float> value;
    std::atomic<float> oldValue;
    float defaultValue;
    float vmin;
    float vmax;
};
