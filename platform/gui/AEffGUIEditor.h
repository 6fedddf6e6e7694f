#pragma once

#include "platform/gui/VSTGUIEditorInterface.h"
#include "platform/vst/AEffEditor.h"

#include <atomic>
#include <cstdint>

// The VST editor base of the GUI kit. Constructing one registers it with its
// effect (which then claims an editor) and takes a reference to the plug-in
// bundle, where the editor's images are found.
class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    // Shortest interval between two idle runs from inside a control, in milliseconds.
    static const std::uint32_t kIdleRate = 50;

    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** ppRect) override;
    // Keeps the parent; the subclass builds its frame inside it.
    bool open(void* ptr) override;
    // Unless the kit is inside its own idle processing: the frame's idle,
    // which redraws what is dirty.
    void idle() override;

    // Parameter changes from the effect; the subclass shows them.
    virtual void setParameter(VstInt32, float) {}

#if LOWTIDE_OLD_KIT
    // What a host whose plug-in window the editor lives in asks of it while
    // it is open: redraw a rectangle of the frame (the whole frame when rect
    // is null), and a click at (x, y) in frame coordinates, which goes to
    // the view under it with the buttons held now. mouse answers 1 when an
    // open frame took the click.
    virtual void draw(ERect* rect);
    virtual long mouse(long x, long y);
#endif

    bool beginEdit(long index) override;
    bool endEdit(long index) override;
    // From inside control handling: the editor's idle, then the host's idle
    // (opcode 3), unless the previous run was less than kIdleRate ago.
    void doIdleStuff() override;
    long getKnobMode() const override { return knobMode.load(std::memory_order_relaxed); }

    // kCircularMode, kRelativCircularMode or kLinearMode for every knob of
    // every editor; false for anything else. Every editor's constructor sets
    // it, on whatever thread the host builds the effect, hence atomic.
    static bool setKnobMode(int val);
    static std::atomic<long> knobMode;

protected:
    // Milliseconds of a monotonic clock; wraps around.
    virtual std::uint32_t getTicks();

    ERect rect;
    bool inIdleStuff;

private:
    bool idledBefore;
    std::uint32_t nextIdleTicks;
};
