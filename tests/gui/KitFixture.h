#pragma once

// Shared pieces of the kit tests: a bundle directory of fixture images, an
// effect that records what reaches its host, an editor that records what its
// controls tell it, and pixel access to a frame's back buffer.

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CBundle.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CFrame.h"
#include "platform/vst/AudioEffect.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kit {

// Host callback opcodes seen by every StubEffect, in order.
std::vector<VstInt32>& hostOpcodes();
std::vector<VstInt32>& hostIndices();
VstIntPtr recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float);

class StubEffect : public AudioEffect {
public:
    StubEffect() : AudioEffect(recordingHost, 1, 20) {}
    void processReplacing(float**, float**, VstInt32) override {}
    VstInt32 flags() const { return cEffect.flags; }
};

struct ListenerCall {
    std::string what;  // "value", "begin", "end"
    long tag;
    float value;
};

// An editor that is also the listener of the controls it is given, with a
// clock the test sets.
class RecordingEditor : public AEffGUIEditor, public CControlListener {
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffGUIEditor(effect) {}

    void valueChanged(CControl* control) override { calls.push_back({"value", control->getTag(), control->getValue()}); }
    void controlBeginEdit(CControl* control) override { calls.push_back({"begin", control->getTag(), 0}); }
    void controlEndEdit(CControl* control) override { calls.push_back({"end", control->getTag(), 0}); }
    void idle() override
    {
        ++idles;
        AEffGUIEditor::idle();
    }

    void setFrame(CFrame* f) { frame = f; }
    void setRect(short width, short height)
    {
        rect.right = width;
        rect.bottom = height;
    }
    bool isInIdleStuff() const { return inIdleStuff; }

    std::vector<float> reportedValues() const
    {
        std::vector<float> values;
        for (const ListenerCall& c : calls)
            if (c.what == "value")
                values.push_back(c.value);
        return values;
    }

    std::uint32_t now = 1000;
    int idles = 0;
    std::vector<ListenerCall> calls;

protected:
    std::uint32_t getTicks() override { return now; }
};

// A directory laid out as a plug-in bundle, made anew for each test and
// installed as the kit's bundle.
class FixtureBundle {
public:
    FixtureBundle();
    ~FixtureBundle();

    const std::string& path() const { return root; }
    std::string resources() const { return root + "/Contents/Resources"; }
    // Writes bmpNNNNN.type into the resources: a PNG strip of count images
    // of width x height, image k filled with stripColour(first + k).
    void writePngStrip(long id, int width, int height, int count = 1, int first = 0) const;
    void writeFile(const std::string& name, const std::vector<unsigned char>& bytes) const;

private:
    std::string root;
};

// The colour of sub-image k of a fixture strip: distinct for every k < 256.
std::uint32_t stripColour(int k);

// 0xRRGGBB of a pixel of an RGB24 or ARGB32 image surface.
std::uint32_t pixel(cairo_surface_t* surface, int x, int y);

// A test with a fixture bundle, a recording effect and editor, and an
// offscreen frame of the given size whose editor is that editor.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void openFrame(const CRect& size);
    // Presses, drags and releases as native events reach the frame.
    void press(CCoord h, CCoord v, long buttons = kLButton);
    void drag(CCoord h, CCoord v, long buttons = kLButton);
    void release(CCoord h, CCoord v, long buttons = kLButton);

    FixtureBundle* bundle = nullptr;
    StubEffect* effect = nullptr;
    RecordingEditor* editor = nullptr;
    CFrame* frame = nullptr;
};

}  // namespace kit
