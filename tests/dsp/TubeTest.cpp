/*
 * Checks a clipping stage against its closed-form curve, its feedback loop equations and the way
 * it takes over new settings. A setter changes the parameters at once and marks them pending. The
 * next process call of a switched-on stage that is not already fading moves them into a bank and
 * crossfades to it. Tests that need one steady curve therefore call apply, then settle, then
 * process. GetBank exposes the coefficients and loop state in use, so bankCurve can recompute a
 * result independently of the stage.
 */
#include "dsp/Tube.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One complete set of values for apply. The tests fill it by position, so the order of the members
// is part of every braced list: {44100.0, 1.0, 0.7, 0.37, 0.5, false, -6.0, 1000.0, false} means
// knee 0.7, asymmetry 0.37, bias 0.5, with both switches off.
struct Settings {
    double fs;
    double gain;
    double knee;
    double asymmetry;
    double bias;
    bool feedback;
    double feedbackLevel;
    double feedbackFreq;
    bool invert;
};

void apply(Tube& t, const Settings& s)
{
    // The rate goes first because the accepted range of the feedback frequency ends at half of it:
    // 50000 is valid at 176400 but not at 44100.
    t.SetFs(s.fs);
    t.SetParameter(Tube::kGain, s.gain);
    // Invert follows gain because a negative gain switches invert on by itself; in this order the
    // value in the settings has the last word.
    t.SetParameter(Tube::kInvert, s.invert ? 1.0 : 0.0);
    t.SetParameter(Tube::kKnee, s.knee);
    t.SetParameter(Tube::kAsymmetry, s.asymmetry);
    t.SetParameter(Tube::kBias, s.bias);
    t.SetParameter(Tube::kFeedback, s.feedback ? 1.0 : 0.0);
    t.SetParameter(Tube::kFeedbackLevel, s.feedbackLevel);
    t.SetParameter(Tube::kFeedbackFreq, s.feedbackFreq);
}

// Runs silence until the crossfade to the current settings has ended.
void settle(Tube& t)
{
    std::vector<double> zeros(512, 0.0);
    for (int guard = 0; guard < 100 && (t.IsFading() || t.IsPending()); ++guard) {
        // process works in place, so the block holds the previous output after each round and has
        // to be silenced again.
        std::fill(zeros.begin(), zeros.end(), 0.0);
        t.process(zeros.data(), static_cast<int>(zeros.size()));
    }
    // These fail if 100 blocks, 51200 samples, were not enough. A fatal assertion leaves only this
    // helper, and the calling test carries on.
    ASSERT_FALSE(t.IsFading());
    ASSERT_FALSE(t.IsPending());
}

// The static curve as a bank describes it.
double bankCurve(const Tube::Bank& k, double u)
{
    // Both comparisons are strict, so the knees themselves belong to the straight part. The result
    // still contains the bias, which the stage subtracts later: with knee 0.7, asymmetry 0.37 and
    // bias 0.5 the straight part runs from -1.089 to 0.311 with an offset of 0.5, and u = 0 gives
    // 0.5.
    if (u < k.kneeLo)
        return (u + k.lowC) / (k.lowD - u);
    if (u > k.kneeHi)
        return (u - k.highE) / (u + k.highF);
    return u + k.midOffset;
}

// The expected value is the output with the bias already removed. For knee 0.7, asymmetry 0.37,
// bias 0.5 and input 1, the curve gives 0.959 and the output is 0.459.
struct CurveCase {
    double knee;
    double asymmetry;
    double bias;
    double input;
    double expected;
    double tolerance;
};

TEST(Tube, StaticCurveWithoutFeedbackMatchesKnownValues)
{
    // The last two groups are known to three decimals.
    const double third = 1.0 / 3.0;
    // Knee 0 reduces the curve to u / (1 + |u|), so 3 gives 0.75. Knee 1 leaves no arcs and clips
    // hard at -1 and 1, so 3 gives 1 while -0.5 passes unchanged.
    const CurveCase cases[] = {
        {0.0, 0.0, 0.0, -3.0, -0.75, 1e-15},
        {0.0, 0.0, 0.0, -1.0, -0.5, 1e-15},
        {0.0, 0.0, 0.0, -0.5, -third, 1e-15},
        {0.0, 0.0, 0.0, 0.5, third, 1e-15},
        {0.0, 0.0, 0.0, 1.0, 0.5, 1e-15},
        {0.0, 0.0, 0.0, 3.0, 0.75, 1e-15},
        {1.0, 0.0, 0.0, -3.0, -1.0, 1e-15},
        {1.0, 0.0, 0.0, -0.5, -0.5, 1e-15},
        {1.0, 0.0, 0.0, 3.0, 1.0, 1e-15},
        {0.7, 0.37, 0.0, -3.0, -0.940, 5e-4},
        {0.7, 0.37, 0.0, -1.0, -0.794, 5e-4},
        {0.7, 0.37, 0.0, 1.0, 0.905, 5e-4},
        {0.7, 0.37, 0.0, 3.0, 0.985, 5e-4},
        {0.7, 0.37, 0.5, -3.0, -1.427, 5e-4},
        {0.7, 0.37, 0.5, -1.0, -1.0, 5e-4},
        {0.7, 0.37, 0.5, 0.0, 0.0, 1e-15},
        {0.7, 0.37, 0.5, 1.0, 0.459, 5e-4},
        {0.7, 0.37, 0.5, 3.0, 0.488, 5e-4},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "knee " << c.knee << " asymmetry " << c.asymmetry << " bias "
                                        << c.bias << " input " << c.input);
        Tube t;
        apply(t, {44100.0, 1.0, c.knee, c.asymmetry, c.bias, false, -6.0, 1000.0, false});
        // Asked before any sample is processed, so Function has to answer from the parameters and
        // not from the bank that is still playing.
        EXPECT_NEAR(t.Function(c.input), c.expected, c.tolerance);

        settle(t);
        double x = c.input;
        t.process(&x, 1);
        EXPECT_NEAR(x, c.expected, c.tolerance);
        EXPECT_EQ(x, t.Function(c.input)) << "the bank must describe the same curve";

        // No settle follows: Function must show the inversion at once, while x still holds the
        // output processed without it.
        t.SetParameter(Tube::kInvert, 1.0);
        EXPECT_EQ(t.Function(c.input), -x) << "inversion negates the output";
    }
}

// Whatever the centring and biasing did, the curve must still rest at the bias
// at zero input, meet the line smoothly at both knees and approach -1 and +1.
TEST(Tube, CurveKeepsItsShapeAcrossKneeAsymmetryAndBias)
{
    const double knees[] = {0.0, 0.1, 0.5, 0.9};
    // At asymmetry -1 or 1 one knee sits at -1 or +1 and its arc is flat: a hard clip.
    const double asymmetries[] = {-0.99, -0.8, 0.0, 0.5, 0.95};
    const double biases[] = {-0.9, -0.3, 0.0, 0.4, 0.95};
    int centred = 0, lowBias = 0, highBias = 0;
    for (double k : knees)
        for (double a : asymmetries)
            for (double b : biases) {
                SCOPED_TRACE(testing::Message() << "knee " << k << " asymmetry " << a << " bias " << b);
                Tube t;
                apply(t, {44100.0, 1.0, k, a, b, false, -6.0, 1000.0, false});
                settle(t);
                const Tube::Bank bank = t.GetBank(t.GetCurrentBank());
                const double L = bank.kneeLo, H = bank.kneeHi;
                // Centre of the straight part before any shift; its ends are c - k and c + k. With
                // knee 0.1 and asymmetry 0.95 it runs from 0.755 to 0.955 and misses zero, which
                // is the case that centring handles.
                const double c = (1.0 - k) * a;
                if (c - k > 0.0 || c + k < 0.0)
                    ++centred;
                // A lower knee above zero means that the resting point lies on the lower arc. With
                // knee 0, asymmetry 0 and bias -0.3, u / (1 + |u|) = -0.3 at u = -0.429, so the
                // curve moves right and both knees land at 0.429.
                if (L > 0.0)
                    ++lowBias;
                if (H < 0.0)
                    ++highBias;
                EXPECT_NEAR(H - L, 2.0 * k, 1e-12) << "shifts keep the width of the straight part";
                // The stage subtracts the bias after the curve, so silence in gives silence out
                // although the bare curve below returns b at zero.
                EXPECT_NEAR(t.Function(0.0), 0.0, 1e-12) << "f(0) = bias";
                const double f = [&](double u) { return bankCurve(bank, u); }(0.0);
                EXPECT_NEAR(f, b, 1e-12);
                // Small enough that the curvature of the tightest arc in the grid does not show in
                // the slope, yet large enough that rounding stays far below the 1e-3 tolerance.
                const double d = 1e-9;
                for (double knee : {L, H}) {
                    const double below = bankCurve(bank, knee - d), at = bankCurve(bank, knee);
                    const double above = bankCurve(bank, knee + d);
                    EXPECT_NEAR((above - below) / (2.0 * d), 1.0, 1e-3) << "slope 1 across the knee";
                    EXPECT_NEAR(at - below, d, 1e-12) << "continuous at the knee";
                }
                EXPECT_NEAR(bankCurve(bank, -1e9), -1.0, 1e-6);
                EXPECT_NEAR(bankCurve(bank, 1e9), 1.0, 1e-6);
            }
    // The grid reaches every branch of the centring and the biasing.
    EXPECT_GT(centred, 0);
    EXPECT_GT(lowBias, 0);
    EXPECT_GT(highBias, 0);
}

TEST(Tube, PreampKneePointsAfterCentringAndBiasing)
{
    Tube t;
    apply(t, {44100.0, 1.0, 0.7, 0.37, 0.0, false, -6.0, 1000.0, false});
    settle(t);
    const Tube::Bank b = t.GetBank(t.GetCurrentBank());
    // The centre is 0.3 * 0.37 = 0.111, and 0.7 to either side gives -0.589 and 0.811. Zero
    // already lies between them and the bias is 0, so nothing is shifted and the offset is exactly
    // 0.
    EXPECT_NEAR(b.kneeLo, -0.589, 1e-12);
    EXPECT_NEAR(b.kneeHi, 0.811, 1e-12);
    EXPECT_EQ(b.midOffset, 0.0);
}

// Checks every sample against the loop's own equations: u = gain (x - fb s),
// y = f(u) - bias, s = P + lpGain y, for each bank that runs the loop. The
// first samples fall in the crossfade from the constructor's bank.
TEST(Tube, FeedbackLoopSolutionSatisfiesTheLoopEquationsInEveryRegion)
{
    const Settings settings[] = {
        {176400.0, 100.0, 0.7, 0.37, 0.0, true, -11.0, 1000.0, true},
        {44100.0, 50.0, 0.9, 0.0, 0.0, true, -6.0, 1000.0, false},
        {44100.0, 5.0, 0.2, -0.5, 0.3, true, -20.0, 5000.0, false},
        {48000.0, 2.0, 0.0, 0.0, -0.6, true, -3.0, 200.0, true},
        {96000.0, 10.0, 0.5, 0.8, 0.7, true, -40.0, 20000.0, false},
        {44100.0, 8.0, 0.2, 0.8, -0.3, true, -12.0, 300.0, false},
        {44100.0, 3.0, 0.1, -0.9, 0.8, true, -6.0, 2000.0, true},
    };
    for (const Settings& st : settings) {
        SCOPED_TRACE(testing::Message() << "gain " << st.gain << " knee " << st.knee << " bias " << st.bias
                                        << " level " << st.feedbackLevel);
        Tube t;
        apply(t, st);
        int lower = 0, straight = 0, upper = 0;
        // A sweep of levels from far below the knees to deep into both arcs.
        const int n = 20000;
        for (int i = 0; i < n; ++i) {
            // Rises exponentially from 1e-4 at the first sample to almost 10 at the last, passing
            // 0.032 halfway, so each region of the curve is visited within one run.
            const double level = std::pow(10.0, -4.0 + 5.0 * i / n);
            const double x = level * std::sin(0.05 * i) * (1.0 + 3.0 / st.gain);
            double P[2];
            // The part of the new s that depends only on the previous sample. It has to be read
            // before process overwrites s and y; what remains, lpGain times the new y, is the term
            // that makes the loop implicit.
            for (int b = 0; b < 2; ++b) {
                const Tube::Bank k = t.GetBank(b);
                P[b] = k.lpPole * k.s + k.lpGain * k.y;
            }
            // Taken before process because the sample that ends a fade still mixes both banks,
            // although IsFading is already false after it.
            const bool steady = !t.IsFading() && !t.IsPending();
            double out = x;
            t.process(&out, 1);
            const int current = t.GetCurrentBank();
            for (int b = 0; b < 2; ++b) {
                const Tube::Bank k = t.GetBank(b);
                // During a fade both banks run and both must satisfy the equations. Otherwise only
                // the current one advances, and the idle bank keeps state that does not belong to
                // this sample.
                if (!k.feedback || !(t.IsFading() || b == current))
                    continue;
                const double u = k.gain * (x - k.fbAmount * k.s);
                const double f = bankCurve(k, u) - k.bias;
                // Makes the tolerance absolute near zero and relative for large values.
                const double scale = 1.0 + std::fabs(k.y);
                ASSERT_NEAR(k.y, f, 1e-10 * scale) << "sample " << i << " bank " << b;
                ASSERT_NEAR(k.s, P[b] + k.lpGain * k.y, 1e-10 * (1.0 + std::fabs(k.s))) << "sample " << i;
                if (b == current) {
                    if (u < k.kneeLo)
                        ++lower;
                    else if (u > k.kneeHi)
                        ++upper;
                    else
                        ++straight;
                }
            }
            if (steady) {
                // Inversion is applied after the loop: the stored y keeps its sign, and only the
                // output is negated. The comparison is exact because no fade is mixed in.
                const double y = t.GetBank(current).y;
                EXPECT_EQ(out, st.invert ? -y : y);
            }
        }
        EXPECT_GT(lower, 100);
        EXPECT_GT(upper, 100);
        // With knee 0 both knees coincide and the straight part is a single point, so no visits
        // can be demanded.
        if (st.knee > 0.0) {
            EXPECT_GT(straight, 10);
        }
    }
}

// Gain of a small sine through a settled stage, from one DFT bin over whole periods.
double smallSignalGainDb(Tube& t, double fs, double freq)
{
    // Tiny, so that even at a gain of 100 the signal stays at 1e-4, well inside the straight part
    // for the settings used here, and the measured gain is that of a linear system.
    const double amp = 1e-6;
    const double w = 2.0 * M_PI * freq / fs;
    const int periods = std::max(2, static_cast<int>(freq / 10.0));
    const int measure = static_cast<int>(std::lround(periods * fs / freq));
    // The first 50 ms are left out of the sum. At 176400 that is 8820 samples, more than the 3705
    // a crossfade takes, so the callers need not settle the stage first.
    const int warm = static_cast<int>(0.05 * fs);
    std::vector<double> buf(warm + measure);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = amp * std::sin(w * static_cast<double>(i));
    t.process(buf.data(), static_cast<int>(buf.size()));
    double re = 0.0, im = 0.0;
    for (int i = 0; i < measure; ++i) {
        // The phase continues from the warm-up, and the window holds whole periods, so a constant
        // offset and the harmonics cancel out of both sums.
        const double ph = w * static_cast<double>(warm + i);
        re += buf[warm + i] * std::cos(ph);
        im += buf[warm + i] * std::sin(ph);
    }
    const double outAmp = 2.0 * std::sqrt(re * re + im * im) / measure;
    return 20.0 * std::log10(outAmp / amp);
}

TEST(Tube, PreampSmallSignalGainFollowsTheFeedbackLowCut)
{
    struct Case {
        double freq;
        double expectedDb;
    };
    // Known to 0.1 dB.
    const Case cases[] = {{20.0, 29.0}, {1000.0, 31.7}, {10000.0, 39.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freq);
        Tube t;
        apply(t, {176400.0, 1.0, 0.7, 0.37, 0.0, true, -11.0, 1000.0, true});
        t.SetParameter(Tube::kGainDb, 40.0);
        EXPECT_NEAR(smallSignalGainDb(t, 176400.0, c.freq), c.expectedDb, 0.05);
    }
    Tube t;
    apply(t, {176400.0, 1.0, 0.7, 0.37, 0.0, true, -11.0, 1000.0, true});
    // Replaces the linear gain of 1 set by apply with 100.
    t.SetParameter(Tube::kGainDb, 40.0);
    // Far above the corner the feedback almost vanishes, so the gain comes close to the full 40 dB
    // but must not exceed it.
    const double high = smallSignalGainDb(t, 176400.0, 40000.0);
    EXPECT_GT(high, 39.5);
    EXPECT_LT(high, 40.0);
}

TEST(Tube, CrossfadeLeadAndEndFollowTheRate)
{
    struct Case {
        double fs;
        int oldOnly;
        int endsAt;
    };
    // The old bank plays alone for 1 ms rounded down plus one sample, and the fade then lasts 20
    // ms. At 44100 that is 44 + 1 = 45 samples and 45 + 882 = 927; at 192000 it is 193 and 193 +
    // 3840 = 4033.
    const Case cases[] = {{44100.0, 45, 927}, {176400.0, 177, 3705}, {192000.0, 193, 4033}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fs);
        Tube t;
        apply(t, {c.fs, 1.0, 1.0, 0.0, 0.0, false, -6.0, 1000.0, false});
        settle(t);
        t.SetParameter(Tube::kGain, 0.5);
        // Old bank gives 0.5, new bank 0.25; the sample that ends the fade
        // still carries a last sliver of the old bank.
        int oldOnly = 0;
        int endsAt = 0;
        for (int n = 1; n <= 5000 && endsAt == 0; ++n) {
            double x = 0.5;
            t.process(&x, 1);
            // Counts only an unbroken run from the first sample on, so a later 0.5 could not
            // lengthen it.
            if (x == 0.5 && oldOnly == n - 1)
                oldOnly = n;
            if (!t.IsFading())
                endsAt = n;
        }
        double x = 0.5;
        t.process(&x, 1);
        EXPECT_EQ(x, 0.25);
        EXPECT_EQ(oldOnly, c.oldOnly);
        EXPECT_EQ(endsAt, c.endsAt);
    }
}

TEST(Tube, ChangeDuringAFadeWaitsForTheFadeToEnd)
{
    Tube t;
    apply(t, {44100.0, 1.0, 1.0, 0.0, 0.0, false, -6.0, 1000.0, false});
    settle(t);
    std::vector<double> buf(100, 0.5);
    t.SetParameter(Tube::kGain, 0.5);
    t.process(buf.data(), 100);
    const int bank = t.GetCurrentBank();
    t.SetParameter(Tube::kGain, 0.8);
    // At 44100 the fade ends at sample 927, inside the tenth block of 100. Up to then the new bank
    // must keep gain 0.5, although the parameter already says 0.8.
    for (int guard = 0; guard < 20 && t.IsFading(); ++guard) {
        t.process(buf.data(), 100);
        EXPECT_EQ(t.GetCurrentBank(), bank);
        EXPECT_EQ(t.GetBank(bank).gain, 0.5);
    }
    ASSERT_FALSE(t.IsFading());
    // The fade ended in the middle of a block, yet the waiting change was not taken up for the
    // rest of it. It is loaded when the next process call begins.
    EXPECT_TRUE(t.IsPending());
    t.process(buf.data(), 100);
    EXPECT_TRUE(t.IsFading());
    EXPECT_NE(t.GetCurrentBank(), bank);
    EXPECT_EQ(t.GetBank(t.GetCurrentBank()).gain, 0.8);
}

TEST(Tube, SwitchedOutLeavesBufferAndBanksAlone)
{
    Tube t;
    settle(t);
    t.SetParameter(Tube::kEnabled, 0.0);
    EXPECT_FALSE(t.IsPending()) << "on/off never touches the banks";
    std::vector<double> buf(1000, 0.001);
    // Long enough for the bypass to fade out completely; until then process would still alter the
    // buffer.
    t.process(buf.data(), 1000);
    ASSERT_FALSE(t.GetBypass().IsActive());
    // A change made while the stage is off is remembered but not loaded: it stays pending through
    // process and starts its fade in the first block after switching on.
    t.SetParameter(Tube::kKnee, 0.3);
    std::vector<double> in(64);
    for (int i = 0; i < 64; ++i)
        in[i] = 0.01 * i;
    std::vector<double> out = in;
    t.process(out.data(), 64);
    EXPECT_EQ(out, in);
    EXPECT_TRUE(t.IsPending());
    EXPECT_FALSE(t.IsFading());
    t.SetParameter(Tube::kEnabled, 1.0);
    t.process(out.data(), 64);
    EXPECT_TRUE(t.IsFading());
}

TEST(Tube, ZeroGainWithFeedbackIsSilent)
{
    Tube t;
    t.SetParameter(Tube::kGain, 0.0);
    settle(t);
    std::vector<double> buf = {0.5, -0.9, 2.0, 0.0};
    // With gain 0, u is 0 whatever the input and the loop state are, so the curve returns the bias
    // and subtracting it leaves 0.
    t.process(buf.data(), 4);
    for (double v : buf)
        EXPECT_NEAR(v, 0.0, 1e-15);
}

struct RangeCase {
    double fs;
    int index;
    double value;
    // Means that the call raised the pending flag. It is false both for a value out of range and
    // for one equal to the current value, as with knee 0.9, level -6 and gain 50; in either case
    // the parameter reads as before.
    bool accepted;
};

TEST(Tube, SettersAcceptOnlyTheirRangesAndRaiseDirty)
{
    // Bias excludes -1 and 1 because the arcs reach them only in the limit, so no finite shift
    // could rest there. The feedback frequency must stay below half the rate: 88199 passes at
    // 176400, 88200 does not. NaN is refused wherever it is tried.
    const RangeCase cases[] = {
        {44100.0, Tube::kKnee, 0.0, true}, {44100.0, Tube::kKnee, 1.0, true},
        {44100.0, Tube::kKnee, -0.01, false}, {44100.0, Tube::kKnee, 1.01, false},
        {44100.0, Tube::kKnee, 0.9, false}, {44100.0, Tube::kKnee, kNaN, false},
        {44100.0, Tube::kAsymmetry, 1.0, true}, {44100.0, Tube::kAsymmetry, -1.0, true},
        {44100.0, Tube::kAsymmetry, 1.0001, false}, {44100.0, Tube::kAsymmetry, kNaN, false},
        {44100.0, Tube::kBias, 0.999, true}, {44100.0, Tube::kBias, 1.0, false},
        {44100.0, Tube::kBias, -1.0, false}, {44100.0, Tube::kBias, kNaN, false},
        {44100.0, Tube::kFeedbackLevel, -0.001, true}, {44100.0, Tube::kFeedbackLevel, 0.0, false},
        {44100.0, Tube::kFeedbackLevel, -6.0, false}, {44100.0, Tube::kFeedbackLevel, kNaN, false},
        {176400.0, Tube::kFeedbackFreq, 88199.0, true}, {176400.0, Tube::kFeedbackFreq, 88200.0, false},
        {176400.0, Tube::kFeedbackFreq, 0.0, false}, {176400.0, Tube::kFeedbackFreq, kNaN, false},
        {44100.0, Tube::kGain, 7.0, true}, {44100.0, Tube::kGain, 50.0, false},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        Tube t;
        t.SetFs(c.fs);
        // Clears whatever the construction and the rate change left pending, so the flag read
        // below can come only from the setter under test.
        settle(t);
        const double before = t.GetParameter(c.index);
        t.SetParameter(c.index, c.value);
        EXPECT_EQ(t.IsPending(), c.accepted);
        if (c.accepted)
            EXPECT_EQ(t.GetParameter(c.index), c.value);
        else
            EXPECT_EQ(t.GetParameter(c.index), before);
    }
    Tube t;
    settle(t);
    // Indices just past the end and below zero are ignored.
    t.SetParameter(Tube::kNumParameters, 1.0);
    t.SetParameter(-1, 1.0);
    EXPECT_FALSE(t.IsPending());
}

TEST(Tube, NegativeGainSetsInvertAndIsComparedWithItsSign)
{
    Tube t;
    t.SetParameter(Tube::kInvert, 0.0);
    // The magnitude is stored as gain and the sign becomes invert, so -20 reads back as 20 with
    // invert on.
    t.SetParameter(Tube::kGain, -20.0);
    EXPECT_EQ(t.GetParameter(Tube::kGain), 20.0);
    EXPECT_EQ(t.GetParameter(Tube::kInvert), 1.0);
    t.SetParameter(Tube::kInvert, 0.0);
    settle(t);
    t.SetParameter(Tube::kGain, 20.0);
    EXPECT_FALSE(t.IsPending()) << "unchanged";
    EXPECT_EQ(t.GetParameter(Tube::kInvert), 0.0) << "a positive gain leaves invert alone";
}

TEST(Tube, SwitchesChangeOnlyAcrossTheirThreshold)
{
    struct Case {
        int index;
        double first;
        double second;
        double expected;
        bool secondRaisesDirty;
    };
    // The switch point is 0.5 inclusive: 0.4999 is off and 0.5 is on. Values on the same side,
    // such as 1.0 then 0.7, change nothing and must not start a crossfade; NaN leaves a switch
    // that is off as it was.
    const Case cases[] = {
        {Tube::kInvert, 0.4999, 0.5, 1.0, true},  {Tube::kInvert, 1.0, 0.7, 1.0, false},
        {Tube::kInvert, 0.0, 0.2, 0.0, false},    {Tube::kFeedback, 0.0, 0.5, 1.0, true},
        {Tube::kFeedback, 1.0, 2.0, 1.0, false},  {Tube::kInvert, 0.0, kNaN, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " " << c.first << " then " << c.second);
        Tube t;
        t.SetParameter(c.index, c.first);
        settle(t);
        t.SetParameter(c.index, c.second);
        EXPECT_EQ(t.GetParameter(c.index), c.expected);
        EXPECT_EQ(t.IsPending(), c.secondRaisesDirty);
    }
}

TEST(Tube, GainInDecibels)
{
    Tube t;
    // 10^(40 / 20) = 100. Both indices address the same gain, so setting either one to the value
    // already held leaves nothing pending.
    t.SetParameter(Tube::kGainDb, 40.0);
    EXPECT_EQ(t.GetParameter(Tube::kGain), 100.0);
    EXPECT_EQ(t.GetParameter(Tube::kGainDb), 40.0);
    settle(t);
    t.SetParameter(Tube::kGain, 100.0);
    t.SetParameter(Tube::kGainDb, 40.0);
    EXPECT_FALSE(t.IsPending());
}

TEST(Tube, LowerRateMovesTheLoopCornerBelowNyquist)
{
    Tube t;
    t.SetFs(176400.0);
    t.SetParameter(Tube::kFeedbackFreq, 50000.0);
    // Half of the new rate is 22050, below the stored 50000, so the corner is pulled down to 0.499
    // * 44100 = 22005.9. Raising the rate again does not bring 50000 back.
    t.SetFs(44100.0);
    EXPECT_EQ(t.GetParameter(Tube::kFeedbackFreq), 0.499 * 44100.0);
    t.SetFs(176400.0);
    EXPECT_EQ(t.GetParameter(Tube::kFeedbackFreq), 0.499 * 44100.0);
    settle(t);
    // Rates of zero or less are ignored, and repeating the current rate is no change, so nothing
    // becomes pending.
    t.SetFs(0.0);
    t.SetFs(-44100.0);
    t.SetFs(176400.0);
    EXPECT_FALSE(t.IsPending());
    EXPECT_EQ(t.GetFs(), 176400.0);
}

TEST(Tube, SetParametersAppliesEveryField)
{
    Tube t;
    // Filled by position, in the order in which the fields are checked below.
    const TubeParameters p{false, 3.0, false, 0.4, -0.2, 0.1, false, -9.0, 700.0};
    t.SetParameters(p);
    const TubeParameters r = t.GetParameters();
    EXPECT_EQ(r.enabled, false);
    EXPECT_EQ(r.gain, 3.0);
    EXPECT_EQ(r.invert, false);
    EXPECT_EQ(r.knee, 0.4);
    EXPECT_EQ(r.asymmetry, -0.2);
    EXPECT_EQ(r.bias, 0.1);
    EXPECT_EQ(r.feedback, false);
    EXPECT_EQ(r.feedbackLevel, -9.0);
    EXPECT_EQ(r.feedbackFreq, 700.0);
}

} // namespace

namespace {

// Loop state carried across block boundaries, in the fade and after it.
TEST(Tube, SplitBlocksGiveTheSameOutputAsOneBlock)
{
    for (bool feedback : {true, false}) {
        SCOPED_TRACE(feedback);
        Tube whole, split;
        const Settings st{176400.0, 100.0, 0.7, 0.37, 0.2, feedback, -11.0, 1000.0, true};
        apply(whole, st);
        apply(split, st);
        const int n = 9000;
        // Peaks close to 0.04, which a gain of 100 lifts to about 4, so the signal passes well
        // beyond both knees.
        std::vector<double> a(n);
        for (int i = 0; i < n; ++i)
            a[i] = 0.02 * std::sin(0.004 * i) * (1.0 + std::sin(0.0007 * i));
        std::vector<double> b = a;
        whole.process(a.data(), n);
        // The lengths add up to 2458 and repeat. The crossfade at 176400 takes 3705 samples, so
        // boundaries fall inside it and after it; the empty block must change nothing.
        const int sizes[] = {1, 7, 0, 64, 333, 2048, 5};
        int pos = 0;
        for (int k = 0; pos < n; ++k) {
            const int len = std::min(sizes[k % 7], n - pos);
            split.process(b.data() + pos, len);
            pos += len;
        }
        // Exact equality: a fade position or loop state that restarted or was rounded at a block
        // boundary would show up here.
        EXPECT_EQ(a, b);
    }
}

} // namespace
