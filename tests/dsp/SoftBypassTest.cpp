#include "dsp/SoftBypass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
        if (!b.active)
            return n;
    }
    return -1;
}

TEST(SoftBypass, FadeOutEndsAtTheSampleWhereTheAccumulatedStepsPassZero)
{
    EXPECT_EQ(samplesToFadeOut(44100.0), 883);
    EXPECT_EQ(samplesToFadeOut(48000.0), 960);
}

} // namespace
