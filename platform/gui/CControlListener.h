#pragma once

class CControl;

// Told of a control's changes: valueChanged for every change the user makes,
// the begin and end of a gesture, and presses with a modifier key (a non-zero
// answer swallows the press).
class CControlListener {
public:
    virtual ~CControlListener() {}

    virtual void valueChanged(CControl* control) = 0;
    virtual long controlModifierClicked(CControl*, long) { return 0; }
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};
