#pragma once

class CFrame;

// How a knob follows the mouse: around its centre, or by the distance dragged.
enum {
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode,
};

// What the views need of the editor that owns their frame.
class VSTGUIEditorInterface {
public:
    VSTGUIEditorInterface() : frame(nullptr) {}
    virtual ~VSTGUIEditorInterface() {}

    // Idle processing from inside a control's mouse handling.
    virtual void doIdleStuff() {}
    virtual long getKnobMode() const { return 0; }
    // Begin and end of a gesture on the control with this tag.
    virtual bool beginEdit(long) { return false; }
    virtual bool endEdit(long) { return false; }
    virtual CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame;
};
