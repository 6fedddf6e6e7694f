/*
 * Tests the LWT amplifier chain from its tap table up to whole blocks of audio. The early tests
 * check the filter table and the settings record, both as GetParameter reports it and as the
 * blocks inside the chain received it. Later ones call UpSample, Decimate and DetectClip directly,
 * then run process in place on a synthetic bass line. Two helpers act as independent references: a
 * plain ring-buffer oversampler, and a hand-written pass through the blocks that uses it. Many
 * comparisons are exact, so the order of additions in the references matters as much as the
 * formula. A chain keeps state between calls, so most cases build a fresh one.
 */
#include "dsp/LWT.h"

#include "BlockSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The chain is large and not copyable; tests keep it on the heap.
std::unique_ptr<LWT> makeChain() { return std::make_unique<LWT>(); }

// A bass line: a few low notes with harmonics, peaking near 0.5.
std::vector<double> bassLine(double fs, int n, double level = 0.5)
{
    // The three harmonic weights add up to 1, so no sample exceeds level in magnitude. Each note
    // lasts a quarter of a second: at 44100 Hz that is 11025 samples, so 8192 samples stay on the
    // first note and 22050 cover two. Time runs on across note changes, so the phase may jump
    // there. The rate must be at least 4, or noteLength becomes 0 and the division below fails.
    const double pi = std::acos(-1.0);
    const double notes[] = {41.2, 55.0, 73.4, 61.7};
    std::vector<double> x(n);
    const int noteLength = static_cast<int>(fs / 4);
    for (int i = 0; i < n; ++i) {
        const double f = notes[(i / noteLength) % 4];
        const double t = i / fs;
        x[i] = level * (0.7 * std::sin(2 * pi * f * t) + 0.2 * std::sin(4 * pi * f * t) + 0.1 * std::sin(6 * pi * f * t));
    }
    return x;
}

void processInBlocks(LWT& chain, std::vector<double>& x, int block)
{
    // The vector is overwritten with the chain's output, so a test that also needs the input has
    // to keep its own copy.
    blocktest::runInBlocks(chain, x, {block});
}

// The up-sampler and decimator written as plainly as possible: rings of 64
// indexed modulo 64, newest sample first. The chain's versions must agree
// with it bit for bit, whatever the block lengths and factor changes.
struct PlainOversampler {
    // Each position marks the newest sample of its ring, and older samples follow at rising
    // indices. Both rings start at zero, which is what a fresh chain has to match, and they are
    // kept when L changes between calls.
    int upPos = 0;
    int downPos = 0;
    double upHist[64] = {};
    double downHist[64] = {};

    // Filling L - 1 zeros between inputs and running all 64 taps would multiply most taps by zero.
    // Output phase k therefore uses just the taps k, k + L, k + 2L and so on, each against an
    // input one step older. Needs room for count * L values in out.
    void up(const double* x, int count, int L, double* out)
    {
        for (int i = 0; i < count; ++i) {
            // Adding 63 modulo 64 steps back by one without going negative: from 0 it goes to 63,
            // from 63 to 62. The slot reached holds the oldest sample, which is overwritten.
            upPos = (upPos + 63) % 64;
            upHist[upPos] = x[i];
            for (int k = 0; k < L; ++k) {
                double sum = 0.0;
                // With L = 4 and k = 1 this takes taps 1, 5, ..., 61, so 16 inputs matter; with L
                // = 2 it is 32 inputs and with L = 1 all 64. The sum runs from newest to oldest,
                // and since rounding depends on the order of additions, another order could break
                // the exact comparison.
                for (int m = 0; k + m * L <= 63; ++m)
                    sum += upHist[(upPos + m) % 64] * LWT::us_filter[k + m * L];
                // The taps sum to 1 over all phases, so one phase holds about 1/L of that.
                // Multiplying by L brings the level back: with L = 4 a steady 1 gives about 0.25 *
                // 4 = 1.
                out[i * L + k] = sum * L;
            }
        }
    }

    // Reads count * L samples and writes count. L samples enter the ring before each output is
    // computed, so the filter sees the full-rate signal while the sum is worked out just once per
    // kept sample.
    void down(const double* z, int count, int L, double* y)
    {
        for (int i = 0; i < count; ++i) {
            for (int c = 0; c < L; ++c) {
                downPos = (downPos + 63) % 64;
                downHist[downPos] = z[i * L + c];
            }
            // All 64 taps are used here whatever L is, because the oversampled input has no zeros
            // between samples. There is no factor of L either: the taps already sum to 1.
            double sum = 0.0;
            for (int m = 0; m < 64; ++m)
                sum += downHist[(downPos + m) % 64] * LWT::us_filter[m];
            y[i] = sum;
        }
    }
};

// Evaluates the filter's frequency response at f, given as a fraction of the rate the filter runs
// at, by summing each tap times a unit phasor turned by -2 * pi * f * i. At f = 0 the phasors are
// all 1, so the result is the tap sum in decibels, about 0.
double firGainDb(double f)
{
    const double pi = std::acos(-1.0);
    std::complex<double> h = 0.0;
    for (int i = 0; i < 64; ++i)
        h += LWT::us_filter[i] * std::polar(1.0, -2 * pi * f * i);
    return 20 * std::log10(std::abs(h));
}

} // namespace

// The symmetry check is exact, not approximate. The steady-level test for factor 2 leans on it:
// tap i equals tap 63 - i, which pairs every even tap with an odd one, so both phases have the
// same sum up to rounding.
TEST(LWTFilterTable, IsSymmetricAndSumsToOne)
{
    double sum = 0.0;
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(LWT::us_filter[i], LWT::us_filter[63 - i]) << "tap " << i;
        sum += LWT::us_filter[i];
    }
    EXPECT_NEAR(sum, 1.0, 4e-14);
}

// One phase of the factor-4 up-sampler uses every fourth tap, and its sum times 4 is the gain that
// phase gives a steady signal. Unequal sums would add a ripple to a constant input.
TEST(LWTFilterTable, PhasesOfFourSumToAQuarterWithTheGivenSigns)
{
    // Phases 0 and 3 slightly below a quarter, 1 and 2 slightly above.
    const int sign[4] = {-1, 1, 1, -1};
    for (int k = 0; k < 4; ++k) {
        double sum = 0.0;
        for (int i = k; i < 64; i += 4)
            sum += LWT::us_filter[i];
        EXPECT_NEAR(sum, 0.25, 1e-7) << "phase " << k;
        // The product is positive only when the sum is off a quarter in the expected direction.
        // For phase 0 the sign is -1, so the sum must be below 0.25; an exact quarter fails too.
        EXPECT_GT(sign[k] * (sum - 0.25), 0.0) << "phase " << k;
    }
}

// Checks the pass band at a few points and then the stop band by its worst value. The tolerance of
// 0.005 is half of the last decimal given. The point at 1/16 is where the amplitude has halved,
// since 20 * log10(0.5) is -6.02.
TEST(LWTFilterTable, ResponseMatchesItsTable)
{
    struct Point {
        double f; // relative to the rate the filter runs at
        double db;
    };
    // Two decimals, as the response is given.
    const Point points[] = {{0.0, 0.0}, {0.025, -0.1}, {0.05, -2.33}, {1.0 / 16, -6.02}};
    for (const Point& p : points)
        EXPECT_NEAR(firGainDb(p.f), p.db, 0.005) << "at " << p.f;

    double worstFrom0111 = -1000.0;
    double worstFrom012 = -1000.0;
    // The stop band of a 64-tap filter has ripples roughly 1/64 wide, so a step of 1e-5 puts over
    // a thousand points on each and cannot jump over a peak. Two limits are tracked in one scan
    // because the response is still falling between 0.111 and 0.12.
    for (double f = 0.111; f <= 0.5; f += 1e-5) {
        const double g = firGainDb(f);
        worstFrom0111 = std::max(worstFrom0111, g);
        if (f >= 0.12)
            worstFrom012 = std::max(worstFrom012, g);
    }
    EXPECT_LT(worstFrom0111, -60.0);
    EXPECT_LT(worstFrom012, -89.8);
}

// Reads the record that GetParameter reports, not the blocks; the next test covers those. The
// indices 20, 23 and -1 are listed to show that they read as 0.
TEST(LWTConstruction, GetParameterGivesTheInitialRecord)
{
    auto chain = makeChain();
    struct Case {
        int index;
        double value;
    };
    const Case cases[] = {
        {kGainParam, 0.1},      {kBoostParam, 1},       {kBassParam, 0},         {kMidsParam, 0},
        {kMidFreqParam, 500},   {kTrebleParam, 0},      {kBrightParam, 1},       {kDeepParam, 1},
        {kDriveParam, 0.5},     {kLimiterParam, 0.5},   {kEqEnableParam, 1},     {kEqBand1Param, 0},
        {kEqBand2Param, 0},     {kEqBand3Param, 0},     {kEqBand4Param, 0},      {kEqBand5Param, 0},
        {kEqBand6Param, 0},     {kEqBand7Param, 0},     {kEqOutputParam, 0},     {kCabinetSelectParam, 0},
        {20, 0},                {kMasterEnableParam, 1}, {kClipLedParam, 0},     {23, 0},
        {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chain->GetParameter(c.index), c.value) << "index " << c.index;
}

// The record and the blocks are separate, so a chain could report the right settings and still
// sound wrong. This reads the blocks directly and spells out the conversions: gain 0.1 becomes
// level 0.02 + 0.98 * 0.1 = 0.118, boost on becomes 40 dB or a factor of 100, and the limiter
// value becomes the power stage's knee unchanged.
TEST(LWTConstruction, InitialSettingsReachTheBlocks)
{
    auto chain = makeChain();
    const LWT& c = *chain;
    struct Case {
        const char* what;
        double actual;
        double expected;
    };
    const Case cases[] = {
        {"gain circuit level", c.gainControl.GetParameter(GainControl::kLevel), 0.02 + (1.0 - 0.02) * 0.1},
        {"gain circuit mode", c.gainControl.GetParameter(GainControl::kMode), 0},
        {"preamp gain (40 dB)", c.preamp.GetParameter(Tube::kGain), std::pow(10.0, 0.05 * 40)},
        {"preamp knee", c.preamp.GetParameter(Tube::kKnee), 0.7},
        {"preamp asymmetry", c.preamp.GetParameter(Tube::kAsymmetry), 0.37},
        {"preamp feedback", c.preamp.GetParameter(Tube::kFeedback), 1},
        {"preamp feedback level", c.preamp.GetParameter(Tube::kFeedbackLevel), -11},
        {"preamp on", c.preamp.GetParameter(Tube::kEnabled), 1},
        {"preamp inverting", c.preamp.GetParameter(Tube::kInvert), 1},
        {"preamp bias", c.preamp.GetParameter(Tube::kBias), 0},
        {"preamp feedback frequency", c.preamp.GetParameter(Tube::kFeedbackFreq), 1000},
        {"bass Q", c.bassFilter.GetParameter(Filter::kQ), 0.7071},
        {"bass gain", c.bassFilter.GetParameter(Filter::kGain), 0},
        {"treble Q", c.trebleFilter.GetParameter(Filter::kQ), 0.7071},
        {"power on", c.power.GetParameter(Tube::kEnabled), 1},
        {"power inverting", c.power.GetParameter(Tube::kInvert), 1},
        {"power asymmetry", c.power.GetParameter(Tube::kAsymmetry), 0},
        {"power bias", c.power.GetParameter(Tube::kBias), 0},
        {"power feedback level", c.power.GetParameter(Tube::kFeedbackLevel), -6},
        {"power feedback frequency", c.power.GetParameter(Tube::kFeedbackFreq), 650},
        {"eq lowest band", c.eq.GetParameter(GraphicEQ7::kBandGain0), 0},
        {"eq highest band", c.eq.GetParameter(GraphicEQ7::kBandGain0 + 6), 0},
        {"eq extra frequency", c.eq.GetParameter(GraphicEQ7::kExtraFreq), 1000},
        {"eq extra gain", c.eq.GetParameter(GraphicEQ7::kExtraGain), 0},
        {"eq output", c.eq.GetParameter(GraphicEQ7::kOutputGain), 0},
        {"bright 1 Q", c.brightFilter1.GetParameter(Filter::kQ), 0.7071},
        {"bright 2 type", c.brightFilter2.GetParameter(Filter::kType), 6},
        {"bright 2 Q", c.brightFilter2.GetParameter(Filter::kQ), 0.7071},
        {"deep Q", c.deepFilter.GetParameter(Filter::kQ), 1},
        {"noise on", c.noise.GetParameter(WhiteNoise::kEnabled), 1},
        {"cabinet rate", c.cabinet.GetFs(), 44100},
        {"preamp rate", c.preamp.GetFs(), 176400},
        {"bass type", c.bassFilter.GetParameter(Filter::kType), 11},
        {"bass frequency", c.bassFilter.GetParameter(Filter::kFreq), 90},
        {"mids type", c.midsFilter.GetParameter(Filter::kType), 10},
        {"mids frequency", c.midsFilter.GetParameter(Filter::kFreq), 500},
        {"mids Q", c.midsFilter.GetParameter(Filter::kQ), 1.414},
        {"treble type", c.trebleFilter.GetParameter(Filter::kType), 12},
        {"treble frequency", c.trebleFilter.GetParameter(Filter::kFreq), 1000},
        {"power gain (0.5 dB)", c.power.GetParameter(Tube::kGain), std::pow(10.0, 0.05 * 0.5)},
        {"power knee", c.power.GetParameter(Tube::kKnee), 0.5},
        {"power feedback", c.power.GetParameter(Tube::kFeedback), 0},
        {"power rate", c.power.GetFs(), 44100},
        {"eq on", c.eq.GetParameter(GraphicEQ7::kEnabled), 1},
        {"eq centre set", c.eq.GetParameter(GraphicEQ7::kMode), 2},
        {"eq extra Q", c.eq.GetParameter(GraphicEQ7::kExtraQ), 1},
        {"cabinet on", c.cabinet.GetParameter(LWTCabinet::kEnabled), 1},
        {"cabinet type", c.cabinet.GetParameter(LWTCabinet::kType), 0},
        {"bright 1 type", c.brightFilter1.GetParameter(Filter::kType), 6},
        {"bright 1 frequency", c.brightFilter1.GetParameter(Filter::kFreq), 6000},
        {"bright 2 frequency", c.brightFilter2.GetParameter(Filter::kFreq), 6000},
        {"deep type", c.deepFilter.GetParameter(Filter::kType), 2},
        {"deep frequency", c.deepFilter.GetParameter(Filter::kFreq), 15},
        {"noise amplitude", c.noise.GetParameter(WhiteNoise::kAmp), std::pow(10.0, 0.05 * -120)},
        {"factor", static_cast<double>(c.GetFactor()), 4},
        {"oversampled buffer length", static_cast<double>(c.GetUpBufLength()), 4},
    };
    // Within a few units in the last place: the blocks turn decibels into
    // gains with their own power function.
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(k.actual, k.expected) << k.what;
    // The master starts switched on with its state at 1, so the first block needs no fade in from
    // the dry signal.
    EXPECT_TRUE(c.master.IsActive());
    EXPECT_EQ(c.master.GetState(), 1.0);
}

TEST(LWTSetParameter, FollowsTheAcceptanceRules)
{
    using Check = std::function<void(const LWT&)>;
    struct Case {
        const char* name;
        std::vector<std::pair<int, double>> calls;
        // May differ from the indices set. It is compared with expected after all the calls, so a
        // refused value shows as the earlier one.
        int readIndex;
        double expected;
        Check check;
    };
    // Returns a check bound to one level. The comparison is exact, which is why the row for gain 1
    // matters: 0.02 + 0.98 * 1 must come out as 1 and not as a neighbouring double.
    auto gainLevel = [](double v) {
        return [v](const LWT& c) { EXPECT_EQ(c.gainControl.GetParameter(GainControl::kLevel), v); };
    };
    const std::vector<Case> cases = {
        {"gain above 1 ignored", {{kGainParam, 1.5}}, kGainParam, 0.1, gainLevel(0.02 + 0.98 * 0.1)},
        {"gain below 0 ignored", {{kGainParam, -0.1}}, kGainParam, 0.1, nullptr},
        {"gain 1 gives level 1 exactly", {{kGainParam, 1.0}}, kGainParam, 1.0, gainLevel(1.0)},
        {"gain 0 gives level 0.02", {{kGainParam, 0.0}}, kGainParam, 0.0, gainLevel(0.02)},
        {"boost repeat ignored", {{kBoostParam, 0.7}}, kBoostParam, 1.0,
         [](const LWT& c) { EXPECT_DOUBLE_EQ(c.preamp.GetParameter(Tube::kGain), 100.0); }},
        {"boost off gives 20 dB", {{kBoostParam, 0.3}}, kBoostParam, 0.0,
         [](const LWT& c) { EXPECT_DOUBLE_EQ(c.preamp.GetParameter(Tube::kGain), std::pow(10.0, 0.05 * 20)); }},
        {"boost off and on again gives 40 dB", {{kBoostParam, 0.3}, {kBoostParam, 0.5}}, kBoostParam, 1.0,
         [](const LWT& c) { EXPECT_DOUBLE_EQ(c.preamp.GetParameter(Tube::kGain), 100.0); }},
        {"bass any value", {{kBassParam, -12.5}}, kBassParam, -12.5,
         [](const LWT& c) { EXPECT_EQ(c.bassFilter.GetParameter(Filter::kGain), -12.5); }},
        {"mids any value", {{kMidsParam, 7}}, kMidsParam, 7,
         [](const LWT& c) { EXPECT_EQ(c.midsFilter.GetParameter(Filter::kGain), 7); }},
        {"mid frequency 0 ignored", {{kMidFreqParam, 0.0}}, kMidFreqParam, 500, nullptr},
        {"mid frequency negative ignored", {{kMidFreqParam, -100}}, kMidFreqParam, 500, nullptr},
        {"mid frequency accepted", {{kMidFreqParam, 800}}, kMidFreqParam, 800,
         [](const LWT& c) { EXPECT_EQ(c.midsFilter.GetParameter(Filter::kFreq), 800); }},
        {"mid frequency the filter rejects is still stored", {{kMidFreqParam, 30000}}, kMidFreqParam, 30000,
         [](const LWT& c) { EXPECT_EQ(c.midsFilter.GetParameter(Filter::kFreq), 500); }},
        {"treble any value", {{kTrebleParam, 3}}, kTrebleParam, 3,
         [](const LWT& c) { EXPECT_EQ(c.trebleFilter.GetParameter(Filter::kGain), 3); }},
        {"bright off gives 2500 Hz on both", {{kBrightParam, 0.49}}, kBrightParam, 0.0,
         [](const LWT& c) {
             EXPECT_EQ(c.brightFilter1.GetParameter(Filter::kFreq), 2500);
             EXPECT_EQ(c.brightFilter2.GetParameter(Filter::kFreq), 2500);
         }},
        {"bright on again gives 6000 Hz on both", {{kBrightParam, 0.0}, {kBrightParam, 1.0}}, kBrightParam, 1.0,
         [](const LWT& c) {
             EXPECT_EQ(c.brightFilter1.GetParameter(Filter::kFreq), 6000);
             EXPECT_EQ(c.brightFilter2.GetParameter(Filter::kFreq), 6000);
         }},
        {"deep off gives 150 Hz", {{kDeepParam, 0.0}}, kDeepParam, 0.0,
         [](const LWT& c) { EXPECT_EQ(c.deepFilter.GetParameter(Filter::kFreq), 150); }},
        {"drive any value", {{kDriveParam, -3}}, kDriveParam, -3,
         [](const LWT& c) { EXPECT_DOUBLE_EQ(c.power.GetParameter(Tube::kGain), std::pow(10.0, 0.05 * -3)); }},
        {"limiter above 1 ignored", {{kLimiterParam, 1.01}}, kLimiterParam, 0.5, nullptr},
        {"limiter below 0 ignored", {{kLimiterParam, -0.01}}, kLimiterParam, 0.5, nullptr},
        {"limiter sets the power knee", {{kLimiterParam, 0.25}}, kLimiterParam, 0.25,
         [](const LWT& c) { EXPECT_EQ(c.power.GetParameter(Tube::kKnee), 0.25); }},
        {"eq off", {{kEqEnableParam, 0.1}}, kEqEnableParam, 0.0,
         [](const LWT& c) { EXPECT_EQ(c.eq.GetParameter(GraphicEQ7::kEnabled), 0); }},
        {"eq lowest band", {{kEqBand1Param, 4}}, kEqBand1Param, 4,
         [](const LWT& c) { EXPECT_EQ(c.eq.GetParameter(GraphicEQ7::kBandGain0), 4); }},
        {"eq highest band", {{kEqBand7Param, -6}}, kEqBand7Param, -6,
         [](const LWT& c) { EXPECT_EQ(c.eq.GetParameter(GraphicEQ7::kBandGain0 + 6), -6); }},
        {"eq output", {{kEqOutputParam, 2}}, kEqOutputParam, 2,
         [](const LWT& c) { EXPECT_EQ(c.eq.GetParameter(GraphicEQ7::kOutputGain), 2); }},
        {"cabinet 2.4 is D.I.: off, type kept", {{kCabinetSelectParam, 1}, {kCabinetSelectParam, 2.4}},
         kCabinetSelectParam, 2,
         [](const LWT& c) {
             // Position 2 switches the cabinet block off but leaves its type at the last real
             // cabinet, here 1. The type alone therefore does not tell whether a cabinet is heard.
             EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kEnabled), 0);
             EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kType), 1);
         }},
        {"cabinet 2.5 ignored", {{kCabinetSelectParam, 2.5}}, kCabinetSelectParam, 0,
         [](const LWT& c) { EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kEnabled), 1); }},
        {"cabinet -0.6 ignored", {{kCabinetSelectParam, 1}, {kCabinetSelectParam, -0.6}},
         kCabinetSelectParam, 1, nullptr},
        {"cabinet -0.4 selects 0", {{kCabinetSelectParam, 1}, {kCabinetSelectParam, -0.4}}, kCabinetSelectParam, 0,
         [](const LWT& c) { EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kType), 0); }},
        {"cabinet 0 to 1 switches the type and stays on", {{kCabinetSelectParam, 0.6}}, kCabinetSelectParam, 1,
         [](const LWT& c) {
             EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kType), 1);
             EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kEnabled), 1);
         }},
        {"cabinet 2 to 1 turns it back on", {{kCabinetSelectParam, 2}, {kCabinetSelectParam, 1}},
         kCabinetSelectParam, 1,
         [](const LWT& c) {
             // Coming back from position 2 has to restore two things, the type and the enabled
             // flag. The type was still 0 from construction here, so both values really change.
             EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kType), 1);
             EXPECT_EQ(c.cabinet.GetParameter(LWTCabinet::kEnabled), 1);
         }},
        {"cabinet huge value ignored", {{kCabinetSelectParam, 1e300}}, kCabinetSelectParam, 0, nullptr},
        {"index 20 ignored", {{20, 1}}, 20, 0, nullptr},
        {"index 22 is read-only", {{kClipLedParam, 1}}, kClipLedParam, 0, nullptr},
        {"negative index ignored", {{-1, 1}}, -1, 0, nullptr},
        {"master off", {{kMasterEnableParam, 0.2}}, kMasterEnableParam, 0.0,
         [](const LWT& c) { EXPECT_EQ(c.master.GetState(), 0.0); }},
        {"master repeat keeps it on", {{kMasterEnableParam, 0.9}}, kMasterEnableParam, 1.0,
         [](const LWT& c) { EXPECT_EQ(c.master.GetState(), 1.0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto chain = makeChain();
        for (const auto& call : k.calls)
            chain->SetParameter(call.first, call.second);
        EXPECT_EQ(chain->GetParameter(k.readIndex), k.expected);
        // Rows that give nullptr have an empty function, which tests false; calling it would
        // throw.
        if (k.check)
            k.check(*chain);
    }
}

// Compares the whole record before and after a run of refused values, then plays audio to show
// that nothing unusable slipped into a block without showing in the record.
TEST(LWTSetParameter, IgnoresNotANumberEverywhereAndInfinityForNumberSettings)
{
    auto chain = makeChain();
    // Move every setting off its initial value first, so that both switch
    // directions are tried.
    chain->SetParameter(kBoostParam, 0.0);
    // Any comparison with a NaN is false, so a threshold test written one way would read it as off
    // and written the other way as on. Boost and the EQ are now off while bright, deep and the
    // master are still on, so either mistake would change something.
    chain->SetParameter(kEqEnableParam, 0.0);
    std::vector<double> before(kClipLedParam + 1);
    for (int i = 0; i <= kClipLedParam; ++i)
        before[i] = chain->GetParameter(i);

    // Starts one below the first index and ends one past the clip indicator, so out-of-range
    // indices get a NaN as well.
    for (int index = -1; index <= kClipLedParam + 1; ++index)
        chain->SetParameter(index, kNaN);
    // An infinite level or frequency would leave a block without usable
    // coefficients; only the mid frequency takes +inf (its filter refuses it).
    const int numbers[] = {kGainParam,    kBassParam,    kMidsParam,    kTrebleParam,  kDriveParam,
                           kLimiterParam, kEqBand1Param, kEqBand2Param, kEqBand3Param, kEqBand4Param,
                           kEqBand5Param, kEqBand6Param, kEqBand7Param, kEqOutputParam, kCabinetSelectParam};
    for (double bad : {kInf, -kInf}) {
        for (int index : numbers)
            chain->SetParameter(index, bad);
    }
    // Minus infinity is refused by the same rule as any frequency that is not positive. Plus
    // infinity passes that rule and is covered by the next test.
    chain->SetParameter(kMidFreqParam, -kInf);
    for (int i = 0; i <= kClipLedParam; ++i)
        EXPECT_EQ(chain->GetParameter(i), before[i]) << "index " << i;

    std::vector<double> x = bassLine(44100, 8192);
    processInBlocks(*chain, x, 256);
    for (double v : x)
        ASSERT_TRUE(std::isfinite(v));
}

// A switch just compares its value with 0.5, so +inf turns it on and -inf turns it off. For the
// mid frequency +inf counts as positive and is stored, although the filter does not take it over.
TEST(LWTSetParameter, InfinitiesCountAsValuesForSwitchesAndTheMidFrequency)
{
    struct Case {
        int index;
        double value;
        double expected;
    };
    // Boost and the EQ are moved off first, so +inf has something to switch on.
    const Case cases[] = {
        {kBoostParam, kInf, 1.0},          {kEqEnableParam, kInf, 1.0}, {kBrightParam, -kInf, 0.0},
        {kDeepParam, -kInf, 0.0},          {kMasterEnableParam, -kInf, 0.0}, {kMidFreqParam, kInf, kInf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << " value " << c.value);
        auto chain = makeChain();
        chain->SetParameter(kBoostParam, 0.0);
        chain->SetParameter(kEqEnableParam, 0.0);
        chain->SetParameter(c.index, c.value);
        EXPECT_EQ(chain->GetParameter(c.index), c.expected);
    }
    // The loop above looks at the record; this second chain looks at the blocks behind it. The
    // reported mid frequency is infinite while the filter still runs at 500 Hz, so audio stays
    // finite.
    auto chain = makeChain();
    chain->SetParameter(kBoostParam, 0.0);
    chain->SetParameter(kBoostParam, kInf);
    EXPECT_DOUBLE_EQ(chain->preamp.GetParameter(Tube::kGain), 100.0) << "boost on again: 40 dB";
    chain->SetParameter(kMidFreqParam, kInf);
    EXPECT_EQ(chain->midsFilter.GetParameter(Filter::kFreq), 500) << "the filter keeps its frequency";
    std::vector<double> x = bassLine(44100, 8192);
    processInBlocks(*chain, x, 256);
    for (double v : x)
        ASSERT_TRUE(std::isfinite(v));
}

// At 12000 Hz half the rate is exactly 6000 Hz, which the filters refuse, while 2500 Hz fits.
// Bright is switched off first because the chain starts with it on, and a repeated on would not
// reach the filters. The record then says on although the filters stayed at 2500 Hz.
TEST(LWTSetParameter, BrightFiltersKeepTheirCornerWhenTheRateCannotHoldSixKilohertz)
{
    auto chain = makeChain();
    chain->SetFs(12000);
    chain->SetParameter(kBrightParam, 0.0);
    chain->SetParameter(kBrightParam, 1.0);
    EXPECT_EQ(chain->GetParameter(kBrightParam), 1.0);
    EXPECT_EQ(chain->brightFilter1.GetParameter(Filter::kFreq), 2500);
    EXPECT_EQ(chain->brightFilter2.GetParameter(Filter::kFreq), 2500);
}

// The factor is 4 below 68100 Hz, 2 below 136200 Hz and 1 from there on. The preamp is told one of
// two nominal rates, not rate times factor: 32000 * 4 would be 128000, yet it gets 176400. The
// split between the two lies at 46050 Hz and at its double and quadruple, 92100 and 184200. Rows
// sit just below and exactly on most limits.
TEST(LWTSetFs, ChoosesFactorAndPreampRateByClass)
{
    struct Case {
        double rate;
        int factor;
        double preampRate;
    };
    const Case cases[] = {
        {32000, 4, 176400},  {44100, 4, 176400},  {46049.9, 4, 176400}, {46050, 4, 192000},
        {48000, 4, 192000},  {64000, 4, 192000},  {68099.9, 4, 192000}, {68100, 2, 176400},
        {88200, 2, 176400},  {92100, 2, 192000},  {96000, 2, 192000},   {136199, 2, 192000},
        {136200, 1, 176400}, {176400, 1, 176400}, {184200, 1, 192000},  {192000, 1, 192000},
        {200000, 1, 192000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto chain = makeChain();
        chain->SetFs(c.rate);
        EXPECT_EQ(chain->GetFs(), c.rate);
        EXPECT_EQ(chain->GetFactor(), c.factor);
        EXPECT_EQ(chain->preamp.GetFs(), c.preampRate);
        // Every other block but the noise runs at the host rate.
        EXPECT_EQ(chain->master.GetFs(), c.rate);
        EXPECT_EQ(chain->gainControl.GetFs(), c.rate);
        EXPECT_EQ(chain->bassFilter.GetFs(), c.rate);
        EXPECT_EQ(chain->power.GetFs(), c.rate);
        EXPECT_EQ(chain->eq.GetFs(), c.rate);
        EXPECT_EQ(chain->cabinet.GetFs(), c.rate);
        EXPECT_EQ(chain->brightFilter2.GetFs(), c.rate);
        EXPECT_EQ(chain->noise.GetFs(), 44100);
    }
}

// The chain is first moved to 96000 Hz so that a wrongly accepted rate would show up as a changed
// rate, factor or preamp rate. The last entry is the rate already set, which must leave everything
// as it is.
TEST(LWTSetFs, IgnoresRatesThatAreNotPositiveFiniteChanges)
{
    for (double rate : {0.0, -44100.0, kNaN, kInf, 96000.0}) {
        SCOPED_TRACE(rate);
        auto chain = makeChain();
        chain->SetFs(96000);
        chain->SetFs(rate);
        EXPECT_EQ(chain->GetFs(), 96000);
        EXPECT_EQ(chain->GetFactor(), 2);
        EXPECT_EQ(chain->preamp.GetFs(), 192000);
    }
}

// The length is the sample count times the factor: 512 * 4 = 2048, then 512 * 2 = 1024 after the
// rate change. An empty block brings it to 0, and the next full block must bring it back.
TEST(LWTProcess, OversampledBufferFollowsTheBlockLengthAndKeepsCapacity)
{
    auto chain = makeChain();
    std::vector<double> x(512, 0.0);
    chain->process(x.data(), 512);
    EXPECT_EQ(chain->GetUpBufLength(), 2048);

    chain->SetFs(96000);
    chain->process(x.data(), 512);
    EXPECT_EQ(chain->GetUpBufLength(), 1024);

    chain->process(x.data(), 0);
    EXPECT_EQ(chain->GetUpBufLength(), 0);

    chain->SetFs(44100);
    chain->process(x.data(), 512);
    EXPECT_EQ(chain->GetUpBufLength(), 2048);
}

// A fresh chain reports a buffer length of 4, so the 0 shows that the empty call did run. The
// exact comparison at the end covers the noise source too: an empty block must not advance its
// sequence.
TEST(LWTProcess, EmptyBlockChangesNothingButTheBufferLength)
{
    auto chain = makeChain();
    auto fresh = makeChain();
    double dummy = 0.25;
    chain->process(&dummy, 0);
    EXPECT_EQ(dummy, 0.25);
    EXPECT_EQ(chain->GetUpBufLength(), 0);
    EXPECT_EQ(chain->GetParameter(kClipLedParam), 0.0);
    // The rings and every block are as they were: the next block sounds as
    // it does on a fresh chain.
    std::vector<double> x = bassLine(44100, 512), y = x;
    chain->process(x.data(), 512);
    fresh->process(y.data(), 512);
    EXPECT_EQ(x, y);
}

// A constant input shows the gain of each phase separately. For factor 4 the tolerance 4e-7 is the
// 1e-7 allowed for a phase's tap sum, times 4, and the phases below and above 1 are the same ones
// as in the table test.
TEST(LWTUpSample, SteadyOneKeepsItsLevelInEveryPhase)
{
    struct Case {
        double rate;
        int factor;
        double tolerance; // the phase's tap sum times the factor, off 1 by at most this
        std::vector<int> below; // phases that come out slightly below 1
        std::vector<int> above;
    };
    const Case cases[] = {
        {44100, 4, 4e-7, {0, 3}, {1, 2}},
        // Even and odd taps mirror each other, so each half is exactly half the sum.
        {96000, 2, 1e-13, {}, {}},
        {192000, 1, 4e-14, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        auto chain = makeChain();
        chain->SetFs(c.rate);
        std::vector<double> ones(100, 1.0);
        std::vector<double> out(100 * c.factor);
        chain->UpSample(ones.data(), 100, out.data());
        // From sample 63 on the history holds only ones.
        for (int i = 63; i < 100; ++i) {
            for (int k = 0; k < c.factor; ++k)
                EXPECT_NEAR(out[i * c.factor + k], 1.0, c.tolerance) << "sample " << i << " phase " << k;
            for (int k : c.below)
                EXPECT_LT(out[i * c.factor + k], 1.0);
            for (int k : c.above)
                EXPECT_GT(out[i * c.factor + k], 1.0);
        }
    }
}

// One chain and one reference run through all the steps without a reset, so an error in carrying
// history over from one block or factor to the next shows up in a later step. The reach of one
// phase is 64 / 4 = 16 inputs for factor 4 and 32 for factor 2, hence the lengths 15 to 17 and 31
// to 33.
TEST(LWTOversampling, MatchesThePlainRingFilterForAnyBlockSplit)
{
    // Block lengths around the 64-sample history and the per-phase reach,
    // with factor changes in between (the histories carry over unchanged).
    struct Step {
        double rate;
        int count;
    };
    const Step steps[] = {
        {44100, 1},   {44100, 3},   {44100, 15},  {44100, 16}, {44100, 17}, {44100, 64}, {44100, 65},
        {44100, 300}, {96000, 1},   {96000, 31},  {96000, 32}, {96000, 33}, {96000, 257}, {192000, 1},
        {192000, 63}, {192000, 64}, {192000, 65}, {192000, 130}, {48000, 2}, {48000, 512},
    };
    auto chain = makeChain();
    PlainOversampler plain;
    // The fixed seed repeats the same input on each run of a build, so a failing step can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.rate << " Hz, " << s.count << " samples");
        chain->SetFs(s.rate);
        // Has to be read after SetFs, since the buffers below are sized with it and the reference
        // must use the same factor as the chain.
        const int L = chain->GetFactor();
        std::vector<double> x(s.count);
        for (double& v : x)
            v = dist(rng);

        std::vector<double> up(s.count * L), upPlain(s.count * L);
        chain->UpSample(x.data(), s.count, up.data());
        plain.up(x.data(), s.count, L, upPlain.data());
        for (int i = 0; i < s.count * L; ++i)
            ASSERT_EQ(up[i], upPlain[i]) << "oversampled sample " << i;

        // Something the preamp might have done, so the decimator sees
        // another signal than the up-sampler's own output.
        for (double& v : up)
            v = std::tanh(3 * v);
        std::vector<double> y(s.count), yPlain(s.count);
        // The count is the number of output samples; the call reads count * L values from the
        // oversampled buffer. Both sides get the same distorted signal, so a difference here comes
        // from the decimator alone.
        chain->Decimate(up.data(), s.count, y.data());
        plain.down(up.data(), s.count, L, yPlain.data());
        for (int i = 0; i < s.count; ++i)
            ASSERT_EQ(y[i], yPlain[i]) << "output " << i;
    }
}

// The indicator compares the magnitude with 0.75 and includes the limit. A NaN fails that
// comparison and leaves it dark. Each sample gets its own chain because a lit indicator would
// carry over into the next case.
TEST(LWTClipIndicator, LightsAtTheThresholdInclusive)
{
    struct Case {
        double sample;
        bool lit;
    };
    const Case cases[] = {
        {0.75, true}, {-0.75, true}, {0.7499, false}, {-0.7499, false}, {3.0, true}, {kNaN, false}, {0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        auto chain = makeChain();
        chain->DetectClip(&c.sample, 1);
        EXPECT_EQ(chain->GetParameter(kClipLedParam), c.lit ? 1.0 : 0.0);
    }
}

// The hold must count samples, not blocks, so block lengths run from 1 to more than the whole
// signal. The sample at which the light goes out is pinned for each rate: 4411 and 4801 are one
// past a tenth of a second, while at 192000 Hz it is the tenth itself, 19200.
TEST(LWTClipIndicator, GoesOutAfterATenthOfASecondOfQuiet)
{
    struct Case {
        double rate;
        int outAt; // the quiet sample, counted from 1, at which it goes out
        int block;
    };
    const Case cases[] = {
        {44100, 4411, 1},     {44100, 4411, 256},     {44100, 4411, 100000},
        {192000, 19200, 512}, {192000, 19200, 100000}, {48000, 4801, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, blocks of " << c.block);
        auto chain = makeChain();
        chain->SetFs(c.rate);
        // Two loud samples: the second restarts the hold of the first. Then
        // one quiet sample short of the hold.
        const int last = 500;
        // With outAt = 4411 the vector has 4911 samples and the second peak is at index 500, which
        // leaves 4410 quiet samples, one short of going out. If that peak did not restart the
        // hold, the first one would have expired inside the vector and the check after the loop
        // would fail.
        std::vector<double> y(last + c.outAt, 0.1);
        y[0] = 0.9;
        y[last] = -0.8;
        for (int i = 0; i < static_cast<int>(y.size()); i += c.block)
            chain->DetectClip(y.data() + i, std::min(c.block, static_cast<int>(y.size()) - i));
        EXPECT_EQ(chain->GetParameter(kClipLedParam), 1.0);

        // This is quiet sample number outAt, and it alone must put the light out.
        const double quiet = 0.1;
        chain->DetectClip(&quiet, 1);
        EXPECT_EQ(chain->GetParameter(kClipLedParam), 0.0);
    }
}

// Checks the indicator through process rather than by calling DetectClip directly. Full gain and
// 12 dB of drive push the power stage past the threshold.
TEST(LWTProcess, LoudInputLightsTheClipIndicator)
{
    auto chain = makeChain();
    chain->SetParameter(kGainParam, 1.0);
    chain->SetParameter(kDriveParam, 12.0);
    std::vector<double> x = bassLine(44100, 8192, 0.9);
    processInBlocks(*chain, x, 256);
    EXPECT_EQ(chain->GetParameter(kClipLedParam), 1.0);

    // A tenth of a second of silence and a little more puts it out.
    std::vector<double> silence(4410 + 2048, 0.0);
    processInBlocks(*chain, silence, 256);
    EXPECT_EQ(chain->GetParameter(kClipLedParam), 0.0);
}

// Switching the master off does not bypass at once: the chain keeps running until the fade is over
// and the master reports itself inactive. After that the samples must come back bit for bit.
TEST(LWTProcess, InactiveMasterReturnsTheInputExactlyWithTheIndicatorOff)
{
    auto chain = makeChain();
    chain->SetParameter(kGainParam, 1.0);
    chain->SetParameter(kDriveParam, 12.0);
    std::vector<double> loud = bassLine(44100, 4096, 0.9);
    processInBlocks(*chain, loud, 256);
    ASSERT_EQ(chain->GetParameter(kClipLedParam), 1.0);

    chain->SetParameter(kMasterEnableParam, 0.0);
    // The 20 ms fade to dry takes 882 samples at 44100 Hz.
    std::vector<double> fade = bassLine(44100, 1024, 0.9);
    processInBlocks(*chain, fade, 256);
    ASSERT_FALSE(chain->master.IsActive());

    const std::vector<double> input = bassLine(44100, 512, 0.9);
    std::vector<double> x = input;
    chain->process(x.data(), 512);
    EXPECT_EQ(x, input);
    // The input is still loud, and fewer samples have passed since the indicator was seen lit than
    // one full hold of 4410. Bypassing has to clear the light itself and not leave it to time out.
    EXPECT_EQ(chain->GetParameter(kClipLedParam), 0.0);

    // Switched on again it runs at once, fading in from the dry input.
    chain->SetParameter(kMasterEnableParam, 1.0);
    x = input;
    chain->process(x.data(), 512);
    EXPECT_TRUE(chain->master.IsActive());
    EXPECT_NE(x, input);
    // The fade starts from fully dry, so the first sample carries roughly 1/882 of the processed
    // signal.
    EXPECT_NEAR(x[0], input[0], 0.01) << "the first sample is almost all dry";
}

// One chain goes through all the rates, so the histories and filter states of one rate meet the
// coefficients of the next. The factors run 4, 4, 2, 1, 4, 2, which covers changes in both
// directions. The minimum peak keeps a silent chain from passing as finite.
TEST(LWTProcess, OutputIsFiniteAtEveryRateIncludingAChangeBetweenBlocks)
{
    auto chain = makeChain();
    chain->SetParameter(kGainParam, 0.5);
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0, 32000.0, 88200.0}) {
        SCOPED_TRACE(rate);
        chain->SetFs(rate);
        std::vector<double> x = bassLine(rate, static_cast<int>(rate / 4), 0.8);
        processInBlocks(*chain, x, 500);
        double peak = 0.0;
        for (double v : x) {
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.01) << "the amp passes sound";
    }
}

// The chain's order, block by block, with the plain oversampler: what
// process must give sample for sample.
void processByHand(LWT& c, PlainOversampler& plain, std::vector<double>& up, double* buffer, int count)
{
    // This pass has no bypass and no handling of samples that are not finite, so it matches
    // process only while the master is active and the signal stays finite.
    const int L = c.GetFactor();
    up.resize(static_cast<size_t>(count) * L);
    // The master must be given the input before the blocks below overwrite the buffer in place,
    // and it is called again at the very end to produce the output.
    c.master.senddry(buffer, count);
    c.noise.process(buffer, count);
    c.gainControl.process(buffer, count);
    plain.up(buffer, count, L, up.data());
    // The preamp is the one block between up-sampling and decimation, so it gets count * L
    // samples. Passing count would leave most of the oversampled signal unprocessed.
    c.preamp.process(up.data(), count * L);
    plain.down(up.data(), count, L, buffer);
    c.bassFilter.process(buffer, count);
    c.midsFilter.process(buffer, count);
    c.trebleFilter.process(buffer, count);
    c.power.process(buffer, count);
    // The indicator looks at the power stage's output, before the equaliser and the cabinet.
    // Moving it further down would let EQ or cabinet settings decide whether it lights.
    c.DetectClip(buffer, count);
    c.eq.process(buffer, count);
    c.cabinet.process(buffer, count);
    c.deepFilter.process(buffer, count);
    c.brightFilter1.process(buffer, count);
    c.brightFilter2.process(buffer, count);
    c.master.process(buffer, count);
}

// Two chains get the same input and settings; one runs process and the other is driven block by
// block. Swapping two linear filters would change the sound little, but it changes the rounding,
// so exact equality can still reveal a wrong order.
TEST(LWTProcess, RunsTheBlocksInChainOrder)
{
    auto chain = makeChain();
    auto byHand = makeChain();
    PlainOversampler plain;
    std::vector<double> up;
    const std::vector<double> input = bassLine(44100, 44100 / 2, 0.9);
    std::vector<double> x = input, y = input;
    const int block = 256;
    // 22050 samples make 87 blocks, the last one of 34 samples. The settings change before blocks
    // 20 and 50, at samples 5120 and 12800.
    for (int i = 0, n = 0; i < static_cast<int>(x.size()); i += block, ++n) {
        // Settings changes along the way, so that fades run too.
        if (n == 20 || n == 50) {
            // Both chains need the same calls at the same sample, or their fades would run apart
            // and the outputs would differ for reasons unrelated to the order.
            for (LWT* c : {chain.get(), byHand.get()}) {
                c->SetParameter(kGainParam, n == 20 ? 0.8 : 0.3);
                c->SetParameter(kTrebleParam, n == 20 ? 6.0 : -6.0);
                c->SetParameter(kBrightParam, n == 20 ? 0.0 : 1.0);
                c->SetParameter(kCabinetSelectParam, n == 20 ? 1.0 : 2.0);
            }
        }
        const int count = std::min(block, static_cast<int>(x.size()) - i);
        chain->process(x.data() + i, count);
        processByHand(*byHand, plain, up, y.data() + i, count);
        ASSERT_EQ(chain->GetParameter(kClipLedParam), byHand->GetParameter(kClipLedParam)) << "block " << n;
    }
    EXPECT_EQ(x, y);
    // Guards against both sides passing the input through unchanged, which would satisfy the
    // equality above.
    EXPECT_NE(x, input);
}

// Repeating 512 shows that a second instance gives the same output, noise included. Lengths 1 and
// 333 put block borders at odd places, and 333 leaves a last block of 72 samples, so any value
// updated once per block instead of once per sample would show.
TEST(LWTProcess, BlockSplitAndInstanceDoNotChangeTheOutput)
{
    const std::vector<double> input = bassLine(44100, 44100 / 2, 0.7);
    std::vector<double> reference = input;
    {
        auto chain = makeChain();
        processInBlocks(*chain, reference, 512);
    }
    for (int block : {512, 64, 1, 333}) {
        SCOPED_TRACE(block);
        auto chain = makeChain();
        std::vector<double> x = input;
        processInBlocks(*chain, x, block);
        ASSERT_EQ(x, reference);
    }
}

// The reference has a plain zero in the same place, and the whole output must match, not just the
// block with the bad sample. Filters feed their output back, so a single NaN let in at sample 3000
// could otherwise spoil everything after it.
TEST(LWTProcess, ASampleThatIsNotFiniteEntersAsZero)
{
    const std::vector<double> input = bassLine(44100, 44100 / 2, 0.7);
    std::vector<double> zeroed = input;
    zeroed[3000] = 0.0;
    auto reference = makeChain();
    processInBlocks(*reference, zeroed, 512);
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        std::vector<double> x = input;
        x[3000] = bad;
        auto chain = makeChain();
        processInBlocks(*chain, x, 512);
        EXPECT_EQ(x, zeroed);
    }
}

TEST(LWTProcess, ABlockDrivenIntoOverflowIsSilenceAndTheChainSoundsAgainOnceTheSettingIsGone)
{
    // A bass shelf of 9000 dB leaves the filter without finite coefficients;
    // an equaliser band of 3000 dB gives finite output beyond any float.
    struct Case {
        int index;
        double value;
    };
    // 9000 dB is a factor of 10^450, beyond the largest double of about 10^308, so it overflows to
    // infinity. 3000 dB is 10^150, which a double holds but a float, ending near 10^38, does not.
    // The two rows thus reach the silence by different routes.
    for (const Case c : {Case{kBassParam, 9000.0}, Case{kEqBand1Param, 3000.0}}) {
        SCOPED_TRACE(c.index);
        auto chain = makeChain();
        // Warming up first fills the filter states and histories, so the bad setting hits a chain
        // that is already sounding.
        std::vector<double> warm = bassLine(44100, 8192, 0.5);
        processInBlocks(*chain, warm, 512);

        chain->SetParameter(c.index, c.value);
        std::vector<double> x = bassLine(44100, 512, 0.5);
        chain->process(x.data(), 512);
        // The whole block must be exact zeros, including samples computed before the fade towards
        // the new setting had gone far.
        EXPECT_EQ(x, std::vector<double>(512, 0.0));

        // Zero is the initial value of both settings. No rate change or new chain follows, so the
        // chain has to recover from the overflow by itself.
        chain->SetParameter(c.index, 0.0);
        // The fade away from the bad coefficients is silent too; a tenth of
        // a second later the amp sounds.
        std::vector<double> after = bassLine(44100, 44100 / 2, 0.5);
        processInBlocks(*chain, after, 512);
        double peak = 0.0;
        for (std::size_t k = 0; k < after.size(); ++k) {
            ASSERT_TRUE(std::isfinite(after[k])) << k;
            // Samples before 4410, the first tenth of a second, must be finite but may be silent.
            // The peak is taken from the rest, so a chain that stays mute after the overflow
            // fails.
            if (k >= 4410)
                peak = std::max(peak, std::fabs(after[k]));
        }
        EXPECT_GT(peak, 0.05);
    }
}
