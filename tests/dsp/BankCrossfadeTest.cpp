/*
 * Checks the exact length of a crossfade between two banks and what happens to changes requested
 * while one runs. Simple lambdas replace the banks, and Fade works in place on the buffers, so the
 * results depend on the crossfade alone.
 */
#include "dsp/BankCrossfade.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TimingCase {
    const char* owner;
    double startWeight, fadeTime, fs;
    int held;      // leading samples that come from the old bank alone
    int endSample; // 1-based sample after which `fading` is false
};

// Old bank outputs 1, new bank 0, so every output sample is the old bank's weight.
TEST(BankCrossfade, LeadAndLengthOfTheFadeForEachOwnersConstants)
{
    // The counts fit a weight that starts at startWeight, falls by 1 / (fadeTime * fs) per sample
    // and is capped at 1. For Filter the step is 1/1323: 44.1 steps down to 1 give 45 held
    // samples, and 1367.1 steps down to 0 give 1368.
    const std::vector<TimingCase> cases = {
        {"Filter", 31.0 / 30.0, 0.03, 44100.0, 45, 1368},
        {"Tube and GainControl", 1.05, 0.02, 44100.0, 45, 927},
        {"Tube at 176400", 1.05, 0.02, 176400.0, 177, 3705},
        {"Tube at 192000", 1.05, 0.02, 192000.0, 193, 4033},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.owner);
        BankCrossfade x(c.startWeight, c.fadeTime);
        x.SetFs(c.fs);
        ASSERT_TRUE(x.Begin());
        auto newBank = [](int, double) { return 0.0; };
        auto oldBank = [](int, double) { return 1.0; };
        int held = 0, end = 0;
        // One sample per call makes both results exact sample numbers. The bound stops a fade that
        // never finishes, leaving `end` at 0.
        for (int n = 1; n <= 10 * c.endSample && x.fading; ++n) {
            double s = 0.0;
            double* const buffers[1] = {&s};
            x.Fade(buffers, 1, newBank, oldBank);
            if (s == 1.0)
                held = n;
            if (!x.fading)
                end = n;
        }
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(end, c.endSample);
    }
}

TEST(BankCrossfade, ChangesDuringAFadeWaitAndMakeOneFade)
{
    BankCrossfade x(31.0 / 30.0, 0.03);
    x.SetFs(44100.0);
    ASSERT_TRUE(x.Begin());
    EXPECT_EQ(x.curBank, 1);
    EXPECT_EQ(x.otherBank, 0);
    x.Raise();
    x.Raise();
    EXPECT_FALSE(x.Begin()) << "no new fade while one runs";
    // 2000 samples exceed the 1368 this fade needs, so one call completes it.
    std::vector<double> block(2000, 0.0);
    double* const buffers[1] = {block.data()};
    auto through = [](int, double v) { return v; };
    x.Fade(buffers, 2000, through, through);
    EXPECT_FALSE(x.fading);
    EXPECT_TRUE(x.Begin());
    EXPECT_EQ(x.curBank, 0) << "the banks swap roles again";
    EXPECT_FALSE(x.Begin());
}

} // namespace
