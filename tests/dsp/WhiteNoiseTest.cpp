/*
 * Checks a noise source that adds to or replaces a buffer, and the random generator behind it.
 * Blocks built alike start from the same seed and keep separate state, so the tests compare two
 * instances sample by sample instead of storing expected noise. The on/off switch fades over a
 * number of samples, and only after that are the buffer and the generator left alone. The
 * generator tests fix the sequence itself: its seeding, first values, range and precision.
 */
#include "dsp/TRanrotWGenerator.h"
#include "dsp/WhiteNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(WhiteNoise, LevelSettings)
{
    struct Case {
        int index;
        double value;
        double amp;
    };
    using W = WhiteNoise;
    // Decibels are converted to a factor, so -120 gives 10^(-120 / 20) = 1e-6. A negative
    // amplitude is kept with its sign. The last three indices name no setting that this class
    // accepts, so the amplitude stays at its initial 1.0.
    const Case cases[] = {
        {W::kAmpDb, -120.0, 1e-6}, {W::kAmpDb, 0.0, 1.0}, {W::kAmp, 0.5, 0.5}, {W::kAmp, -2.0, -2.0},
        {W::kAmp, 3.0, 3.0},       {2, 0.25, 1.0},        {4, 0.25, 1.0},      {-1, 0.25, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        WhiteNoise n;
        n.SetParameter(c.index, c.value);
        EXPECT_DOUBLE_EQ(n.GetParameter(W::kAmp), c.amp);
        EXPECT_EQ(n.GetParameter(W::kAmpDb), 0.0) << "the level in dB is not read back";
        EXPECT_EQ(n.GetParameter(W::kEnabled), 1.0);
    }
}

TEST(WhiteNoise, ZeroAmplitudeLeavesTheInputExactly)
{
    WhiteNoise n;
    n.SetParameter(WhiteNoise::kAmp, 0.0);
    std::vector<double> in(256);
    for (int i = 0; i < 256; ++i)
        in[i] = std::sin(0.1 * i) * 1e-3 * (i + 1);
    std::vector<double> out = in;
    n.process(out.data(), 256);
    EXPECT_EQ(out, in);
}

TEST(WhiteNoise, TwoBlocksBuiltAlikeGiveIdenticalOutput)
{
    WhiteNoise a, b;
    a.SetParameter(WhiteNoise::kAmpDb, -20.0);
    b.SetParameter(WhiteNoise::kAmpDb, -20.0);
    for (int block = 0; block < 5; ++block) {
        // Block lengths grow from 100 to 248, so the sequence must carry on correctly from one
        // call to the next.
        const int count = 100 + 37 * block;
        std::vector<double> x(count), y;
        for (int i = 0; i < count; ++i)
            x[i] = 0.1 * std::cos(0.2 * i + block);
        y = x;
        a.process(x.data(), count);
        b.process(y.data(), count);
        EXPECT_EQ(x, y) << "block " << block;
    }
}

TEST(WhiteNoise, AddedNoiseIsUniformWithinTheAmplitude)
{
    for (double amp : {1.0, 0.37, 1e-6}) {
        SCOPED_TRACE(amp);
        WhiteNoise n;
        n.SetParameter(WhiteNoise::kAmp, amp);
        const int count = 1 << 20;
        std::vector<double> buf(count, 0.0);
        n.process(buf.data(), count);
        const auto mm = std::minmax_element(buf.begin(), buf.end());
        // The lower bound is included and the upper one is not, as follows from scaling a draw in
        // [0, 1) to the range from -amp to amp.
        EXPECT_GE(*mm.first, -amp);
        EXPECT_LT(*mm.second, amp);
        // The extremes are reached: the spread is 2 amp, not amp.
        EXPECT_LT(*mm.first, -0.999 * amp);
        EXPECT_GT(*mm.second, 0.999 * amp);
        // Ten equal bins hold 1/10 each; 2 % is over 20 standard deviations.
        std::vector<int> bins(10, 0);
        // Maps -amp to bin 0 and half the amplitude to 7.5, hence bin 7. The cap at 9 catches a
        // value so close to amp that the division rounds up to 10.
        for (double v : buf)
            ++bins[std::min(9, static_cast<int>((v + amp) / (2.0 * amp) * 10.0))];
        for (int b = 0; b < 10; ++b)
            EXPECT_NEAR(bins[b], count / 10, count / 10 * 0.02) << "bin " << b;
    }
    // On a signal the noise is added, not written.
    WhiteNoise n;
    n.SetParameter(WhiteNoise::kAmp, 0.01);
    std::vector<double> buf(10000, 0.5);
    n.process(buf.data(), 10000);
    for (double v : buf) {
        // Adding noise to 0.5 and subtracting 0.5 again rounds the noise slightly, so the bounds
        // get a small margin and the upper one is inclusive here.
        ASSERT_GE(v - 0.5, -0.01 * (1 + 1e-12));
        ASSERT_LE(v - 0.5, 0.01 * (1 + 1e-12));
    }
}

TEST(WhiteNoise, OutputWritesTheSameNoiseInPlaceOfTheContents)
{
    WhiteNoise a, b;
    a.SetParameter(WhiteNoise::kAmp, 0.25);
    b.SetParameter(WhiteNoise::kAmp, 0.25);
    // Adding to zeros yields the bare noise, while 123 would remain visible if output added to the
    // contents instead of overwriting them.
    std::vector<double> x(500, 0.0), y(500, 123.0);
    a.process(x.data(), 500);
    b.output(y.data(), 500);
    EXPECT_EQ(x, y);
}

// Switches a block off and runs it until it has faded out.
void fadeOut(WhiteNoise& n)
{
    n.SetParameter(WhiteNoise::kEnabled, 0.0);
    std::vector<double> buf(300);
    // At most 3000 samples, against a fade of 883 at 44100 or 960 at 48000.
    for (int guard = 0; guard < 10 && n.GetBypass().IsActive(); ++guard) {
        std::fill(buf.begin(), buf.end(), 0.0);
        n.process(buf.data(), 300);
    }
}

TEST(WhiteNoise, SwitchedOffAndFadedOutLeavesBufferAndGeneratorAlone)
{
    // The second block spends a while switched off; both must resume the
    // sequence where it stopped.
    WhiteNoise n, twin;
    // Both instances go through the same steps, fade-out included, so they stop at the same point
    // of the sequence.
    for (WhiteNoise* w : {&n, &twin}) {
        w->SetParameter(WhiteNoise::kAmp, 0.5);
        std::vector<double> buf(300, 0.0);
        w->process(buf.data(), 300);
        fadeOut(*w);
        ASSERT_FALSE(w->GetBypass().IsActive());
    }
    EXPECT_EQ(n.GetParameter(WhiteNoise::kEnabled), 0.0);

    std::vector<double> in(300), out;
    for (int i = 0; i < 300; ++i)
        in[i] = 0.001 * i - 0.1;
    out = in;
    // Only the first instance gets these two calls while off. Had they drawn any numbers, its
    // noise would run ahead of the twin's in the comparison at the end.
    n.process(out.data(), 300);
    EXPECT_EQ(out, in);
    out = in;
    n.output(out.data(), 300);
    EXPECT_EQ(out, in);

    std::vector<double> a(2000, 0.0), b(2000, 0.0);
    n.SetParameter(WhiteNoise::kEnabled, 1.0);
    twin.SetParameter(WhiteNoise::kEnabled, 1.0);
    n.process(a.data(), 2000);
    twin.process(b.data(), 2000);
    EXPECT_EQ(a, b) << "the generator did not advance while switched off";
}

TEST(WhiteNoise, FadeLengthFollowsItsOwnRate)
{
    struct Case {
        double fs;
        int samples;
    };
    // About 20 ms at either rate.
    const Case cases[] = {{44100.0, 883}, {48000.0, 960}};
    for (const Case& c : cases) {
        WhiteNoise n;
        n.SetFs(c.fs);
        // A negative rate is ignored; the fade length still follows the one set just before.
        n.SetFs(-1.0);
        n.SetParameter(WhiteNoise::kEnabled, 0.0);
        int processed = 0;
        // One sample per call makes the count exact, and the limit ends the loop if the fade never
        // finishes.
        while (n.GetBypass().IsActive() && processed < 10000) {
            double x = 0.0;
            n.process(&x, 1);
            ++processed;
        }
        EXPECT_EQ(processed, c.samples) << c.fs;
    }
}

TEST(TRanrotWGenerator, SameSeedSameSequenceOtherSeedOtherSequence)
{
    TRanrotWGenerator a(1), b(1), c(2);
    int differ = 0;
    for (int i = 0; i < 1000; ++i) {
        const long double x = a.Random();
        ASSERT_EQ(x, b.Random());
        if (x != c.Random())
            ++differ;
    }
    EXPECT_EQ(differ, 1000);
    // Reseeding after 1000 draws must replace the whole state: the sequence equals that of a
    // generator newly built with the same seed, with no trace of the earlier draws.
    a.RandomInit(2);
    TRanrotWGenerator d(2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Random(), d.Random());
}

// X = Y + Z * 2^32 of each step after seeding with 1, worked out apart from
// this code; the value is its top 63 bits over the fraction of the 80-bit
// extended type.
TEST(TRanrotWGenerator, FirstValuesAfterSeedingWithOne)
{
    const long double expected[] = {
        0x5c60984f98825835p-63L, 0x172cc2bd509662e5p-63L, 0x4dcf2cafcbb201f9p-63L,
        0x74ea23a1f4667f3fp-63L, 0xbbf3edd3a81eap-63L,    0xf728d7c3c7a0685p-63L,
    };
    TRanrotWGenerator g(1);
    for (long double want : expected) {
        const long double r = g.Random();
        // At least 64 digits hold all 63 bits of the value, so the match must be exact.
        if (std::numeric_limits<long double>::digits >= 64) {
            EXPECT_EQ(r, want);
        } else {
            // A narrower extended type keeps fewer of the top bits.
            EXPECT_NEAR(static_cast<double>(r), static_cast<double>(want), 0x1p-52);
        }
    }
}

TEST(TRanrotWGenerator, ValuesLieInTheHalfOpenUnitIntervalAtExtendedPrecision)
{
    TRanrotWGenerator g(1);
    long double lo = 1.0L, hi = 0.0L, sum = 0.0L;
    int finerThanDouble = 0;
    const int n = 1 << 20;
    for (int i = 0; i < n; ++i) {
        const long double r = g.Random();
        ASSERT_GE(r, 0.0L);
        ASSERT_LT(r, 1.0L);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        sum += r;
        // Counts draws that lose bits when rounded to double. A 63-bit value survives only if its
        // surplus low bits happen to be zero, so where long double is wider nearly every draw
        // should count, far above the required half.
        if (static_cast<long double>(static_cast<double>(r)) != r)
            ++finerThanDouble;
    }
    EXPECT_LT(lo, 1e-5L);
    EXPECT_GT(hi, 1.0L - 1e-5L);
    // The mean of n uniform draws has a standard deviation of 0.29 / sqrt(n).
    EXPECT_NEAR(static_cast<double>(sum / n), 0.5, 0.002);
    if (std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits) {
        EXPECT_GT(finerThanDouble, n / 2);
    }
}

} // namespace
