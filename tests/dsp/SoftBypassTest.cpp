#include "dsp/SoftBypass.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The change of the wet weight per sample at 44100 Hz: 1 / (0.02 * 44100).
const double kStep = 1.0 / 882.0;

// Feeds ones as the processed signal and zeros as the dry copy, so the output is
// the wet weight; returns the 1-based sample at which the fade-out reached dry.
int samplesToFadeOut(double fs)
{
    SoftBypass b;
    b.SetFs(fs);
    b.SetState(0.0);
    std::vector<double> dry(1, 0.0), wet(1, 1.0);
    for (int n = 1; n < 100000; ++n) {
        b.senddry(dry.data(), 1);
        wet[0] = 1.0;
        b.process(wet.data(), 1);
        if (!b.IsActive())
            return n;
    }
    return -1;
}

TEST(SoftBypass, FadeOutEndsAtTheSampleWhereTheAccumulatedStepsPassZero)
{
    EXPECT_EQ(samplesToFadeOut(44100.0), 883);
    EXPECT_EQ(samplesToFadeOut(48000.0), 960);
}

// Runs one block with ones as the processed signal and zeros as the dry copy,
// so each output sample is the wet weight of that sample.
std::vector<double> wetWeights(SoftBypass& b, int count)
{
    std::vector<double> dry(count, 0.0), wet(count, 1.0);
    b.senddry(dry.data(), count);
    b.process(wet.data(), count);
    return wet;
}

TEST(SoftBypass, SwitchThresholdIsOneHalfAndRepeatsStartNoFade)
{
    SoftBypass b;
    wetWeights(b, 1); // ends the constructor's fade-in
    ASSERT_FALSE(b.IsFading());
    b.SetState(0.5);
    EXPECT_FALSE(b.IsFading()) << "0.5 is on, and it already is on";
    b.SetState(0.4999);
    EXPECT_TRUE(b.IsFading());
    EXPECT_EQ(b.GetState(), 0.0);
    wetWeights(b, 1);
    b.SetState(1.0);
    EXPECT_EQ(b.GetState(), 1.0) << "reports the position before the fade has ended";
    EXPECT_TRUE(b.IsFading());
}

TEST(SoftBypass, FreshBypassPassesTheProcessedSignalFromTheFirstSample)
{
    SoftBypass b;
    const std::vector<double> w = wetWeights(b, 16);
    for (double m : w)
        EXPECT_EQ(m, 1.0);
    EXPECT_FALSE(b.IsFading());
    EXPECT_TRUE(b.IsActive());
}

TEST(SoftBypass, AfterTheFadeOutTheOutputIsTheInputAndOwnersStop)
{
    SoftBypass b;
    b.SetState(0.0);
    std::vector<double> w = wetWeights(b, 883);
    EXPECT_GT(w[881], 0.0);
    EXPECT_EQ(w[882], 0.0) << "the 883rd sample is fully dry";
    EXPECT_FALSE(b.IsActive());
    EXPECT_FALSE(b.IsFading());
    // Switched in again, it fades in from fully dry.
    b.SetState(1.0);
    EXPECT_TRUE(b.IsActive()) << "the owner runs again at once";
    w = wetWeights(b, 2);
    EXPECT_NEAR(w[0], kStep, 1e-15);
    EXPECT_NEAR(w[1], 2 * kStep, 1e-15);
}

TEST(SoftBypass, ReversingAFadeTurnsAroundWithoutAStep)
{
    SoftBypass b;
    b.SetState(0.0);
    std::vector<double> out = wetWeights(b, 441);
    b.SetState(1.0);
    const std::vector<double> back = wetWeights(b, 1000);
    out.insert(out.end(), back.begin(), back.end());
    for (size_t i = 1; i < out.size(); ++i) {
        // One step per sample, up to the rounding of the accumulated steps.
        ASSERT_LE(std::fabs(out[i] - out[i - 1]), kStep * (1 + 1e-9)) << "sample " << i;
    }
    EXPECT_NEAR(out[441], out[440] + kStep, 1e-15) << "turns at the current mix";
    EXPECT_EQ(out.back(), 1.0);
    EXPECT_FALSE(b.IsFading());
}

// A switch is taken up by the next block, so switching out and in again
// before it leaves the output as it was.
TEST(SoftBypass, SwitchingOutAndInBetweenTwoBlocksChangesNothing)
{
    SoftBypass b;
    wetWeights(b, 1);
    b.SetState(0.0);
    b.SetState(1.0);
    const std::vector<double> w = wetWeights(b, 64);
    EXPECT_EQ(w, std::vector<double>(64, 1.0));
    EXPECT_FALSE(b.IsFading());
}

TEST(SoftBypass, EmptyBlockChangesNothing)
{
    SoftBypass b, twin;
    for (SoftBypass* x : {&b, &twin}) {
        x->SetState(0.0);
        wetWeights(*x, 100);
    }
    double none = 0.0;
    b.senddry(&none, 0);
    b.process(&none, 0);
    EXPECT_TRUE(b.IsFading());
    EXPECT_TRUE(b.IsActive());
    EXPECT_EQ(wetWeights(b, 900), wetWeights(twin, 900)) << "the fade did not advance";
}

TEST(SoftBypass, MixUsesTheDryCopyOfTheCurrentBlockWhenTheLengthChanges)
{
    SoftBypass b;
    b.SetState(0.0);
    wetWeights(b, 64);
    std::vector<double> dry(100, 2.0), wet(100, 0.0);
    b.senddry(dry.data(), 100);
    b.process(wet.data(), 100);
    for (int i = 0; i < 100; ++i)
        // The accumulated steps differ from the closed form by rounding only.
        ASSERT_NEAR(wet[i], (65 + i) * kStep * 2.0, 1e-12) << "sample " << i;
}

TEST(SoftBypass, TwoBufferFormAppliesOneMixToBoth)
{
    SoftBypass b;
    b.SetState(0.0);
    std::vector<double> dl(900, 0.0), dr(900, 4.0), l(900, 1.0), r(900, 0.0);
    b.senddry(dl.data(), dr.data(), 900);
    b.process(l.data(), r.data(), 900);
    for (int i = 0; i < 900; ++i)
        ASSERT_EQ(r[i], (1.0 - l[i]) * 4.0) << "sample " << i;
    EXPECT_FALSE(b.IsActive());
}

} // namespace

namespace {

// A block longer than any before needs a longer dry copy; without memory for
// it, a block that mixes is silence and the fade waits, and a block that is
// fully switched in keeps its processed signal.
TEST(SoftBypass, WithoutMemoryForTheDryCopyAMixedBlockIsSilence)
{
    SoftBypass b, twin;
    for (SoftBypass* x : {&b, &twin}) {
        x->SetState(0.0);
        wetWeights(*x, 100);
    }
    std::vector<double> dry(4096, 2.0), wet(4096, 1.0);
    {
        allocation::Failure noMemory;
        b.senddry(dry.data(), 4096);
        b.process(wet.data(), 4096);
    }
    EXPECT_EQ(wet, std::vector<double>(4096, 0.0));
    EXPECT_TRUE(b.IsFading());
    // The fade goes on from where it stood, with blocks that fit.
    EXPECT_EQ(wetWeights(b, 100), wetWeights(twin, 100));

    SoftBypass in;
    wetWeights(in, 1);
    std::vector<double> processed(4096, 0.5);
    {
        allocation::Failure noMemory;
        in.senddry(dry.data(), 4096);
        in.process(processed.data(), 4096);
    }
    EXPECT_EQ(processed, std::vector<double>(4096, 0.5)) << "nothing to mix: the processed signal stays";
}

} // namespace
