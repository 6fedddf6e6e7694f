#pragma once

// The plug-in's own editor in process: an Effect made as the factory makes
// it, reporting to a recording host, its EffectEditor finding the images the
// build drew, and the editor opened offscreen. Mouse events reach its frame
// as the native ones do.

#include "editor/EffectEditor.h"
#include "platform/gui/CBundle.h"
#include "platform/gui/CFrame.h"
#include "platform/vst/VstHost.h"
#include "plugin/Effect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace editor {

// Holds the build's bundle as the kit's while it lives.
class BuildBundle {
public:
    BuildBundle();
    ~BuildBundle();
};

// Width and height of one of the bundle's images, read from its file.
void imageSize(long id, int& width, int& height);

// 0xRRGGBB of the pixels of an image surface inside r, row by row.
std::vector<std::uint32_t> pixelsIn(cairo_surface_t* surface, const CRect& r);

// What a control at r shows of sub-image k of the strip `image` (each
// sub-image r's height) over the panel image `panel`: the pixels a frame
// must hold there.
std::vector<std::uint32_t> composed(long panel, const CRect& r, long image, int k);

// A low bass note at full level: on both inputs it lights the clip indicator.
std::vector<float> loudBassNote(int frames);

// What the plug-in's editor shows, drawn offscreen in this process: the
// main panel (or the About panel) of an effect with these parameter values,
// its clip indicator lit or not.
struct OffscreenEditor {
    OffscreenEditor(const std::vector<float>& parameters, bool clipping, bool about = false);
    BuildBundle bundle;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void open();
    void close();
    CFrame* frame() const { return editor->getFrame(); }
    CControl* control(int index) const { return editor->getParamControl(index); }
    // The host parameters' controls, the LED and the About button in the
    // main panel's order.
    std::vector<CControl*> mainControls() const;

    void press(CCoord h, CCoord v, long buttons = kLButton);
    void drag(CCoord h, CCoord v, long buttons = kLButton);
    void release(CCoord h, CCoord v, long buttons = kLButton);
    void click(CCoord h, CCoord v, long buttons = kLButton);
    // The centre of a control in the panel.
    static CPoint centreOf(const CControl* c);

    // A block loud enough to light the clip indicator, or a silent one long
    // enough to put it out again.
    void processLoud();
    void processSilence();

    // The host's record of one opcode, as (index, value) in order.
    std::vector<std::pair<VstInt32, float>> hostCalls(VstInt32 opcode) const;
    // Every call the host received but those of one opcode.
    std::vector<VstHost::Call> callsBut(VstInt32 opcode) const;
    // The host heard of one gesture on index and nothing else (its idle
    // calls aside): the begin of the edit, value automated, the end.
    ::testing::AssertionResult toldOneGesture(VstInt32 index, float value) const;

    BuildBundle* bundle = nullptr;
    VstHost host;
    Effect* effect = nullptr;
    EffectEditor* editor = nullptr;
};

}  // namespace editor
