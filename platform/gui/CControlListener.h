#pragma once

class CControl;
class CDrawContext;

// Told of a control's changes: valueChanged for every change the user makes
// (in the older kit with the drawing context of the click that made it), the
// begin and end of a gesture, and presses with a modifier key (a non-zero
// answer swallows the press).
class CControlListener {
public:
    virtual ~CControlListener() {}

#if LOWTIDE_OLD_KIT
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
#else
    virtual void valueChanged(CControl* control) = 0;
#endif
    virtual long controlModifierClicked(CControl*, long) { return 0; }
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};
