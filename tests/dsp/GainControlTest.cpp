/*
 * Checks GainControl through its coefficients, its settings and its samples. A block is built with
 * a mode, level and rate, and settling it on silence completes the pending change, after which the
 * coefficients it reports are the ones it plays. Responses are taken both from those coefficients
 * and from a sine. Fades and block splitting are compared with twin blocks, and steady output with
 * a plain recomputation of the filter sum, in each case from equal histories. process fades to new
 * settings, while process_iphone takes them over abruptly.
 */
#include "dsp/GainControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// NaN compares false with every number, so a range check has to be written in a form that refuses
// it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs silence until the crossfade to the current settings has ended.
void settle(GainControl& g)
{
    std::vector<double> zeros(512, 0.0);
    // Returns at once for a block at rest. The limit of 100 blocks turns a fade that does not end
    // into a failed assertion.
    for (int guard = 0; guard < 100 && (g.IsFading() || g.IsPending()); ++guard)
        g.process(zeros.data(), static_cast<int>(zeros.size()));
    ASSERT_FALSE(g.IsFading());
    ASSERT_FALSE(g.IsPending());
}

// The caller owns the result; the tests hand it to a unique_ptr. The settings are still pending on
// return, so coefficients must not be read before settle.
GainControl* make(int mode, double level, double fs = 44100.0)
{
    GainControl* g = new GainControl;
    g->SetFs(fs);
    g->SetParameter(GainControl::kMode, mode);
    g->SetParameter(GainControl::kLevel, level);
    return g;
}

// Magnitude in dB of the running bank's coefficients at freq.
double bankResponseDb(const GainControl& g, double freq)
{
    // The feedback coefficients are added in the filter's sum, as sevenTermSum below spells out,
    // hence the minus signs in the denominator.
    const GainControl::Coefficients c = g.GetCoefficients();
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * freq / g.GetFs());
    const std::complex<double> z2 = z1 * z1, z3 = z2 * z1;
    const std::complex<double> num = c.b0 + c.b1 * z1 + c.b2 * z2 + c.b3 * z3;
    const std::complex<double> den = 1.0 - c.a1 * z1 - c.a2 * z2 - c.a3 * z3;
    return 20.0 * std::log10(std::abs(num / den));
}

// Level of a sine after the block, from one DFT bin over whole periods.
double sineResponseDb(GainControl& g, double freq)
{
    const double fs = g.GetFs();
    const double w = 2.0 * M_PI * freq / fs;
    const int warm = static_cast<int>(0.1 * fs);
    // Whole periods lasting at least 50 ms, so that the single bin does not leak: 1000 Hz at a
    // rate of 44100 gives 50 periods, 2205 samples.
    const int measure = static_cast<int>(std::lround(std::ceil(freq * 0.05) * fs / freq));
    std::vector<double> buf(warm + measure);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = std::sin(w * static_cast<double>(i));
    g.process(buf.data(), static_cast<int>(buf.size()));
    double re = 0.0, im = 0.0;
    for (int i = 0; i < measure; ++i) {
        // The phase continues from the start of the buffer. A phase shift by the block does not
        // matter, since the sine and cosine sums are combined below.
        const double ph = w * static_cast<double>(warm + i);
        re += buf[warm + i] * std::cos(ph);
        im += buf[warm + i] * std::sin(ph);
    }
    // A unit sine correlates to measure / 2, so the factor 2 / measure restores its amplitude and
    // an unchanged sine reads 0 dB.
    return 20.0 * std::log10(2.0 * std::sqrt(re * re + im * im) / measure);
}

TEST(GainControl, BilinearConstantAt44100)
{
    // Slightly below 2 fs, which is 88200 here; the tolerance is 5.
    EXPECT_NEAR(GainControl::BilinearK(44100.0), 8.805e4, 0.5e1);
    // Approaches 2 fs at high rates.
    EXPECT_NEAR(GainControl::BilinearK(1e7) / 2e7, 1.0, 1e-6);
}

TEST(GainControl, CoefficientsOfModesZeroAndThreeAtHalfLevel)
{
    struct Case {
        int mode;
        double a1, a2, a3, b0, b1, b2, b3;
    };
    // Known to three decimals.
    const Case cases[] = {
        {0, 0.998, 0.0, 0.0, 0.210, -0.210, 0.0, 0.0},
        {3, 2.469, -1.980, 0.512, 0.833, -2.310, 2.132, -0.655},
    };
    // A cross-check by hand: mode 0 tends to 2 * 0.210 / 1.998 = 0.2102 at high frequencies, about
    // -13.55 dB, in line with the -13.6 of the response table further down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<GainControl> g(make(c.mode, 0.5));
        settle(*g);
        const GainControl::Coefficients k = g->GetCoefficients();
        // Half a unit of the third decimal, the precision of the expected values.
        const double tol = 5e-4;
        EXPECT_NEAR(k.a1, c.a1, tol);
        EXPECT_NEAR(k.a2, c.a2, tol);
        EXPECT_NEAR(k.a3, c.a3, tol);
        EXPECT_NEAR(k.b0, c.b0, tol);
        EXPECT_NEAR(k.b1, c.b1, tol);
        EXPECT_NEAR(k.b2, c.b2, tol);
        EXPECT_NEAR(k.b3, c.b3, tol);
    }
    // Above the order the coefficients are exactly zero.
    std::unique_ptr<GainControl> g(make(0, 0.5));
    // The tolerance above would let a small leftover pass as zero, so the unused terms are checked
    // again for exact zeros.
    settle(*g);
    const GainControl::Coefficients k = g->GetCoefficients();
    EXPECT_EQ(k.a2, 0.0);
    EXPECT_EQ(k.a3, 0.0);
    EXPECT_EQ(k.b2, 0.0);
    EXPECT_EQ(k.b3, 0.0);
}

TEST(GainControl, MagnitudeResponsesOfEveryModeAndLevel)
{
    struct Case {
        int mode;
        double level;
        double db[4];
    };
    // The columns of db below follow this order.
    const double freqs[4] = {30.0, 100.0, 1000.0, 10000.0};
    const Case cases[] = {
        {0, 0.5, {-14.6, -13.7, -13.6, -13.6}}, {0, 1.0, {-2.9, -0.4, 0.0, 0.0}},
        {1, 0.5, {-15.0, -14.8, -7.9, -0.2}},   {1, 1.0, {0.0, 0.0, 0.0, 0.0}},
        {2, 0.5, {-15.0, -15.0, -15.6, -28.8}}, {2, 1.0, {0.0, 0.0, 0.0, 0.0}},
        {3, 0.5, {-12.3, -12.1, -9.2, -0.4}},   {3, 1.0, {-0.3, 0.0, 0.0, 0.0}},
        {4, 0.5, {-20.2, -18.5, -5.7, -0.2}},   {4, 1.0, {-10.6, -8.3, -0.6, -0.1}},
        {5, 0.5, {-18.5, -18.3, -16.3, -14.8}}, {5, 1.0, {-8.0, -7.6, -4.2, -0.1}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GainControl> g(make(c.mode, c.level));
        settle(*g);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level << " at " << freqs[i]);
            // The table gives one decimal.
            EXPECT_NEAR(bankResponseDb(*g, freqs[i]), c.db[i], 0.05 + 1e-9);
        }
        // The same through the running filter, where a sine settles fast enough.
        for (int i = 2; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "sine, mode " << c.mode << " level " << c.level << " at " << freqs[i]);
            // At the second frequency the histories still hold the first sine; the lead-in of
            // sineResponseDb lets it die away.
            EXPECT_NEAR(sineResponseDb(*g, freqs[i]), c.db[i], 0.05 + 1e-6);
        }
    }
}

// Histories are all zero after silence, so a block that starts now from
// cleared histories and one that ran silence before are the same filter.
TEST(GainControl, LevelChangeCrossfadesFromOldToNewCoefficients)
{
    std::unique_ptr<GainControl> g(make(3, 0.5)), oldRef(make(3, 0.5)), newRef(make(3, 0.9));
    settle(*g);
    settle(*oldRef);
    settle(*newRef);
    g->SetParameter(GainControl::kLevel, 0.9);
    // Longer than the 927 samples of a fade at 44100 Hz, so that the end is compared with the new
    // bank alone.
    const int n = 1200;
    std::vector<double> in(n), out(n), outOld(n), outNew(n);
    for (int i = 0; i < n; ++i)
        in[i] = std::sin(0.03 * i) + 0.3 * std::sin(0.7 * i);
    out = outOld = outNew = in;
    g->process(out.data(), n);
    oldRef->process(outOld.data(), n);
    newRef->process(outNew.data(), n);
    // Counts the leading samples that equal the old bank's to the bit. The lead is 1 ms, 44.1
    // samples, which gives 45.
    int oldOnly = 0;
    while (oldOnly < n && out[oldOnly] == outOld[oldOnly])
        ++oldOnly;
    EXPECT_EQ(oldOnly, 45);
    // The new bank has run since the fade began, from zero histories like those of newRef, so the
    // match is exact once the old bank is gone.
    for (int i = 927; i < n; ++i)
        ASSERT_EQ(out[i], outNew[i]) << "sample " << i;
    EXPECT_NE(out[925], outNew[925]);
    EXPECT_FALSE(g->IsFading());
}

// Samples until a fade that is running ends.
int samplesToEndOfFade(GainControl& g)
{
    // Counts by running the block on with silence, so the call itself uses up the fade it
    // measures.
    int n = 0;
    for (double x = 0.0; g.IsFading() && n < 1000000; ++n)
        g.process(&x, 1);
    return n;
}

TEST(GainControl, ProcessIphoneSwitchesAbruptlyEvenDuringAFade)
{
    std::unique_ptr<GainControl> g(make(1, 0.5)), ref(make(1, 0.3)), twin(make(1, 0.5));
    settle(*g);
    settle(*twin);
    ref->process_iphone(nullptr, 0);
    // Silence advances the fade but keeps the histories of g and twin at zero. That allows an
    // exact comparison with ref, which has heard nothing.
    std::vector<double> buf(200, 0.0);
    // 200 samples are well short of the 927 of a fade, so both blocks stop in the middle of the
    // same one.
    for (GainControl* x : {g.get(), twin.get()}) {
        x->SetParameter(GainControl::kLevel, 0.7);
        x->process(buf.data(), 200);
        ASSERT_TRUE(x->IsFading());
    }
    g->SetParameter(GainControl::kLevel, 0.3);
    std::vector<double> in(300), out(300), outRef(300);
    for (int i = 0; i < 300; ++i)
        in[i] = std::cos(0.1 * i);
    out = outRef = in;
    g->process_iphone(out.data(), 300);
    ref->process_iphone(outRef.data(), 300);
    EXPECT_EQ(out, outRef);
    EXPECT_FALSE(g->IsPending());
    EXPECT_TRUE(g->IsFading()) << "the fade state is left as it was";
    // Both should have 927 - 200 = 727 samples left; the 300 that went through process_iphone must
    // not count.
    EXPECT_EQ(samplesToEndOfFade(*g), samplesToEndOfFade(*twin)) << "the fade did not advance";
}

TEST(GainControl, SettersAcceptOnlyTheirRanges)
{
    using G = GainControl;
    struct Case {
        int index;
        double value;
        bool accepted;
        double readBack;
    };
    // Writing the mode it already has, 0, still makes a change pending, while writing the current
    // level, 0.5, does not. Modes round with halves going up, so 5.5 becomes 6 and is refused and
    // -0.5 becomes 0. 1.0000000000000002 is the next double above 1, just outside the level's
    // range.
    const Case cases[] = {
        {G::kMode, 2.4, true, 2.0},    {G::kMode, 5.5, false, 0.0},   {G::kMode, -0.6, false, 0.0},
        {G::kMode, -0.5, true, 0.0},   {G::kMode, 0.0, true, 0.0},    {G::kMode, kNaN, false, 0.0},
        {G::kMode, 1e300, false, 0.0}, {G::kLevel, 1.0, true, 1.0},   {G::kLevel, 0.0, true, 0.0},
        {G::kLevel, 1.0000000000000002, false, 0.5},                  {G::kLevel, -0.01, false, 0.5},
        {G::kLevel, 0.5, false, 0.5},  {G::kLevel, kNaN, false, 0.5}, {G::kNumParameters, 1.0, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        GainControl g;
        settle(g);
        g.SetParameter(c.index, c.value);
        EXPECT_EQ(g.IsPending(), c.accepted);
        EXPECT_EQ(g.GetParameter(c.index), c.readBack);
    }
    GainControl g;
    g.SetParameter(G::kLevel, 0.3);
    const GainControlParameters p = g.GetParameters();
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.level, 0.3);
}

TEST(GainControl, SetFsIgnoresUnchangedAndMeaninglessRates)
{
    struct Case {
        double rate;
        bool accepted;
    };
    // The lower bound is exclusive: 2000 is refused and 2000.5 is taken.
    const Case cases[] = {{44100.0, false}, {2000.0, false}, {0.0, false}, {-48000.0, false},
                          {kNaN, false},    {2000.5, true},  {96000.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        GainControl g;
        settle(g);
        g.SetFs(c.rate);
        EXPECT_EQ(g.IsPending(), c.accepted);
        EXPECT_EQ(g.GetFs(), c.accepted ? c.rate : 44100.0);
    }
}

TEST(GainControl, FadeLengthFollowsTheRate)
{
    // 21 ms in all, to within the sample that the rounding of the
    // accumulated steps may add; 927 samples at 44100 Hz.
    for (double rate : {44100.0, 96000.0, 8000.0}) {
        SCOPED_TRACE(rate);
        std::unique_ptr<GainControl> g(make(0, 0.5, rate));
        settle(*g);
        g->SetParameter(GainControl::kLevel, 0.6);
        // This call both starts the fade and plays its first sample, hence the 1 added below.
        // Before it IsFading is false and the count would be 0.
        double x = 0.0;
        g->process(&x, 1);
        const int length = 1 + samplesToEndOfFade(*g);
        if (rate == 44100.0) {
            EXPECT_EQ(length, 927);
        }
        // The targets are 2016 samples at 96000 Hz and 168 at 8000 Hz.
        EXPECT_NEAR(length, 0.021 * rate, 1.0);
    }
}

TEST(GainControl, FirstBlockCrossfadesFromTheConstructorsBank)
{
    GainControl g;
    EXPECT_TRUE(g.IsPending());
    EXPECT_FALSE(g.IsFading());
    std::vector<double> buf(10, 0.0);
    // Even the first settings arrive through a fade, not a jump; ten samples are enough to start
    // it and far too few to end it.
    g.process(buf.data(), 10);
    EXPECT_TRUE(g.IsFading());
    EXPECT_FALSE(g.IsPending());
}

} // namespace

namespace {

// The bank's seven-term sum as written, from cleared histories, flushing
// each output.
std::vector<double> sevenTermSum(const GainControl::Coefficients& c, std::vector<double> x)
{
    double x1 = 0, x2 = 0, x3 = 0, y1 = 0, y2 = 0, y3 = 0;
    for (double& v : x) {
        // The order of the terms is part of the reference: floating-point sums depend on it, and
        // the test compares bits.
        double y = c.a1 * y1 + c.a2 * y2 + c.a3 * y3 + c.b0 * v + c.b1 * x1 + c.b2 * x2 + c.b3 * x3;
        // An output such as 1e-30 is lost when added to 1e-10 and comes out as exactly 0, so
        // decaying histories do not linger as tiny numbers.
        y = (y + 1e-10) - 1e-10;
        // Oldest values move first, and x1 takes the input before v is overwritten with the
        // output.
        y3 = y2, y2 = y1, y1 = y, x3 = x2, x2 = x1, x1 = v;
        v = y;
    }
    return x;
}

// A first-order bank may leave its zero terms out only where that cannot
// show: with values that are not finite, or near the largest double, it gives
// what the full sum gives, NaN where that is NaN.
TEST(GainControl, SteadyOutputIsTheFullSumToTheBitAlsoAroundValuesThatAreNotFinite)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int mode;
        double level, fs;
        int at;       // where the odd values go, -1 for none
        double value; // written at `at`, negated at the sample after
    };
    const Case cases[] = {
        {0, 0.5, 44100, -1, 0.0},   {0, 1.0, 192000, -1, 0.0},   {0, 0.118, 48000, 700, inf},
        {0, 0.5, 44100, 500, kNaN}, {0, 1.0, 44100, 300, 1.7e308}, {3, 0.5, 44100, 400, -inf},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << k.mode << ", level " << k.level << ", " << k.fs << " Hz, "
                                          << k.value << " at " << k.at);
        std::unique_ptr<GainControl> g(make(k.mode, k.level, k.fs));
        settle(*g);
        std::vector<double> x(1500);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(0.02 * i) + 1e-6 * std::cos(2.1 * i);
        // Negative zero equals zero under == but differs in its bits, which the memcmp below would
        // show.
        x[1] = -0.0;
        // Infinity followed by its negation puts opposite infinities into neighbouring histories,
        // where their sum can turn into NaN.
        if (k.at >= 0) {
            x[k.at] = k.value;
            x[k.at + 1] = -k.value;
        }
        const std::vector<double> want = sevenTermSum(g->GetCoefficients(), x);
        std::vector<double> got = x;
        // These add up to the 1500 samples of x, so blocks end at 256, 257, 320, 1020 and 1500.
        const int lengths[] = {256, 1, 63, 700, 480};
        for (int pos = 0, b = 0; pos < static_cast<int>(got.size()); ++b) {
            const int n = std::min(lengths[b % 5], static_cast<int>(got.size()) - pos);
            g->process(got.data() + pos, n);
            pos += n;
        }
        for (size_t i = 0; i < got.size(); ++i) {
            // NaN has many bit patterns, so where one is expected any NaN will do; every other
            // sample must match bit for bit.
            if (std::isnan(want[i]))
                ASSERT_TRUE(std::isnan(got[i])) << "sample " << i;
            else
                ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0) << "sample " << i << ": " << got[i]
                                                                               << " against " << want[i];
        }
    }
}

TEST(GainControl, SplitBlocksGiveTheSameOutputAsOneBlock)
{
    for (auto process : {&GainControl::process, &GainControl::process_iphone}) {
        // Not settled first, so the run through process has its initial fade cut by the block
        // boundaries too.
        std::unique_ptr<GainControl> whole(make(4, 0.6)), split(make(4, 0.6));
        const int n = 3000;
        std::vector<double> a(n);
        for (int i = 0; i < n; ++i)
            a[i] = std::sin(0.01 * i) + 0.2 * std::sin(0.9 * i);
        std::vector<double> b = a;
        ((*whole).*process)(a.data(), n);
        // The lengths include an empty block and repeat every 410 samples until the signal is used
        // up.
        const int sizes[] = {1, 7, 0, 64, 333, 5};
        int pos = 0;
        for (int k = 0; pos < n; ++k) {
            const int len = std::min(sizes[k % 6], n - pos);
            ((*split).*process)(b.data() + pos, len);
            pos += len;
        }
        EXPECT_EQ(a, b);
    }
}

} // namespace
