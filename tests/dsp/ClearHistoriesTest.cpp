// ClearHistories, each block's part in the chain's way out of an overflow:
// whatever signal a block has seen, afterwards it answers as any instance
// with the same settings and histories at rest does.
#include "dsp/Filter.h"
#include "dsp/GainControl.h"
#include "dsp/GraphicEQ7.h"
#include "dsp/LWTCabinet.h"
#include "dsp/Tube.h"

#include "BlockSignals.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Two instances set up alike hear the same warm-up; a change of setting
// starts a coefficient fade, so that both banks carry signal. Then they hear
// different blocks, one of them loud enough to leave every history far from
// rest; after ClearHistories both give the same output to the same signal.
template <class Block>
void expectClearedAlike(const std::function<void(Block&)>& setUp, const std::function<void(Block&)>& change)
{
    auto run = [&](Block& block, double loudness, bool clear) {
        setUp(block);
        std::vector<double> warm = blocktest::lcgNoise(8192, 1);
        blocktest::runInBlocks(block, warm);
        change(block);
        std::vector<double> burst = blocktest::lcgNoise(512, 2);
        for (double& v : burst)
            v *= loudness;
        block.process(burst.data(), 512);
        if (clear)
            block.ClearHistories();
        std::vector<double> probe = blocktest::lcgNoise(4096, 3);
        blocktest::runInBlocks(block, probe);
        return probe;
    };
    Block a, b, c, d;
    EXPECT_EQ(run(a, 1e6, true), run(b, 0.0, true));
    // Without the clearing the two differ: the loud block did reach the histories.
    EXPECT_NE(run(c, 1e6, false), run(d, 0.0, false));
}

} // namespace

TEST(ClearHistories, EveryBlockForgetsWhatItHeard)
{
    expectClearedAlike<Filter>([](Filter& f) { f.SetParameters({true, Filter::kPeaking, 120.0, 4.0, 12.0}); },
                               [](Filter& f) { f.SetParameter(Filter::kGain, -6.0); });
    expectClearedAlike<GainControl>(
        [](GainControl& g) {
            g.SetParameter(GainControl::kMode, 2);
            g.SetParameter(GainControl::kLevel, 0.8);
        },
        [](GainControl& g) { g.SetParameter(GainControl::kLevel, 0.3); });
    // The preamp's settings, with its feedback loop.
    expectClearedAlike<Tube>(
        [](Tube& t) { t.SetParameters({true, 50.0, true, 0.7, 0.37, 0.0, true, -11.0, 1000.0}); },
        [](Tube& t) { t.SetParameter(Tube::kFeedbackLevel, -6.0); });
    expectClearedAlike<GraphicEQ7>(
        [](GraphicEQ7& eq) {
            for (int k = 0; k < GraphicEQ7::kBands; ++k)
                eq.SetParameter(GraphicEQ7::kBandGain0 + k, 6.0 - 2.0 * k);
        },
        [](GraphicEQ7& eq) { eq.SetParameter(GraphicEQ7::kBandGain0, -6.0); });
    expectClearedAlike<LWTCabinet>([](LWTCabinet&) {}, [](LWTCabinet&) {});
}
