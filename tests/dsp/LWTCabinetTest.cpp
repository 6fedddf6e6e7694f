/*
 * Checks a block that convolves its input with one of twelve stored responses, picked by type and
 * sample rate class. One test measures the table itself: tap values, energy, shape and frequency
 * response. Other tests check the rate and type setters, or run signals through the block and
 * compare the output with the scaled taps or with a slow direct sum. That sum takes a list of
 * segments telling which response applies from which sample, and it must add its terms in the same
 * order as the block, because most of these comparisons are exact.
 */
#include "dsp/LWTCabinet.h"

#include "BlockSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int kTaps = LWTCabinet::kTaps;
const double kNominalRates[LWTCabinet::kRateClasses] = {44100.0, 48000.0, 88200.0,
                                                       96000.0, 176400.0, 192000.0};

// The table holds the six classes of type 0 first and then those of type 1. Type 1 in class 3 is
// row 6 * 1 + 3 = 9, which starts at h + 9 * kTaps.
const double* response(int type, int rateClass)
{
    return LWTCabinet::h + (LWTCabinet::kRateClasses * type + rateClass) * kTaps;
}

// Evaluates the Fourier sum of the taps at the single frequency f and returns its magnitude in dB,
// without the block's factor 0.316. At f = 0 every cosine is 1, so the result is 20 * log10 of the
// plain sum: 0.85 gives about -1.4 dB.
double gainDb(const double* taps, double f, double fs)
{
    double re = 0.0, im = 0.0;
    for (int k = 0; k < kTaps; ++k) {
        const double w = 2.0 * M_PI * f * k / fs;
        re += taps[k] * std::cos(w);
        im -= taps[k] * std::sin(w);
    }
    return 20.0 * std::log10(std::hypot(re, im));
}

const double kGainFreqs[12] = {50, 100, 200, 300, 500, 1000, 2000, 3000, 5000, 6000, 8000, 10000};
// dB at kGainFreqs, [type][0 = lowest class, 1 = highest class].
const double kGains[2][2][12] = {
    {{2.5, 6.5, 10.1, 10.7, 8.5, 6.1, 8.3, 5.1, -0.1, -11.1, -12.1, -18.3},
     {14.7, 14.7, 14.7, 14.6, 14.5, 13.8, 14.0, 12.1, 6.4, -1.7, -6.2, -11.6}},
    {{2.7, 7.5, 10.8, 9.9, 5.4, 0.5, 7.1, 8.2, -0.7, -15.6, -22.4, -18.7},
     {13.6, 13.6, 13.5, 13.3, 12.7, 11.2, 13.2, 14.6, 4.8, -8.9, -14.0, -13.9}},
};

struct ResponseFigures {
    int type;
    int rateClass;
    int peakIndex;
    double peak;
    double sum;
    double head[4];
};

const ResponseFigures kFigures[] = {
    {0, 0, 6, 0.4863, 0.85, {0.010161, 0.034673, 0.084189, 0.175298}},
    {0, 1, 6, 0.4716, 1.07, {0.009799, 0.030724, 0.071447, 0.141636}},
    {0, 2, 11, 0.3598, 3.05, {0.007537, 0.014695, 0.025710, 0.041348}},
    {0, 3, 12, 0.3463, 3.34, {0.007264, 0.013474, 0.022769, 0.035723}},
    {0, 4, 23, 0.2603, 5.20, {0.005629, 0.007977, 0.010971, 0.014682}},
    {0, 5, 24, 0.2501, 5.43, {0.005451, 0.007518, 0.010107, 0.013273}},
    {1, 0, 5, 0.3839, 0.54, {0.009225, 0.040309, 0.116707, 0.260710}},
    {1, 1, 5, 0.3797, 0.85, {0.008918, 0.035502, 0.095927, 0.215144}},
    {1, 2, 9, 0.2938, 3.08, {0.006919, 0.016539, 0.030222, 0.052385}},
    {1, 3, 10, 0.2826, 3.32, {0.006682, 0.015129, 0.026593, 0.044382}},
    {1, 4, 18, 0.2207, 4.66, {0.005311, 0.008825, 0.012691, 0.017333}},
    {1, 5, 19, 0.2141, 4.81, {0.005167, 0.008300, 0.011694, 0.015668}},
};

TEST(LWTCabinet, EveryStoredResponseMeetsItsFigures)
{
    for (const ResponseFigures& r : kFigures) {
        SCOPED_TRACE(::testing::Message() << "type " << r.type << " class " << r.rateClass);
        const double* h = response(r.type, r.rateClass);
        const double fs = kNominalRates[r.rateClass];

        double energy = 0.0, sum = 0.0;
        int largest = 0;
        for (int k = 0; k < kTaps; ++k) {
            energy += h[k] * h[k];
            sum += h[k];
            if (std::fabs(h[k]) > std::fabs(h[largest]))
                largest = k;
            // C++ fills an initialiser list that is too short with zeros, so a zero tap would
            // point at numbers left out of the table.
            EXPECT_NE(h[k], 0.0) << "tap " << k;
        }
        EXPECT_NEAR(energy, 1.0, 1e-14);
        // Half a unit in the last place the figures are given to.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(h[k], r.head[k], 5e-7) << "tap " << k;
        EXPECT_EQ(largest, r.peakIndex);
        EXPECT_NEAR(h[r.peakIndex], r.peak, 5e-5);
        EXPECT_NEAR(sum, r.sum, 5e-3);

        // A steady rise to the largest tap,
        for (int k = 1; k <= r.peakIndex; ++k)
            EXPECT_GT(h[k], h[k - 1]) << "tap " << k;
        // then a decay: the second half of the taps after the peak holds far
        // less than the first, in its largest tap and in energy.
        const int tail = r.peakIndex + 1;
        const int half = (kTaps - tail) / 2;
        double top[2] = {0.0, 0.0}, part[2] = {0.0, 0.0};
        for (int k = tail; k < kTaps; ++k) {
            const int i = k < tail + half ? 0 : 1;
            top[i] = std::max(top[i], std::fabs(h[k]));
            part[i] += h[k] * h[k];
        }
        EXPECT_LT(top[1], 0.25 * top[0]);
        EXPECT_LT(part[1], 0.05 * part[0]);

        // Gains within 0.5 dB of the listed ones at the end classes; the classes
        // between lie between the two (with the same margin).
        const double* lo = kGains[r.type][0];
        const double* hi = kGains[r.type][1];
        for (int i = 0; i < 12; ++i) {
            const double g = gainDb(h, kGainFreqs[i], fs);
            SCOPED_TRACE(::testing::Message() << kGainFreqs[i] << " Hz");
            if (r.rateClass == 0) {
                EXPECT_NEAR(g, lo[i], 0.5);
            } else if (r.rateClass == 5) {
                EXPECT_NEAR(g, hi[i], 0.5);
            } else {
                EXPECT_GE(g, std::min(lo[i], hi[i]) - 0.5);
                EXPECT_LE(g, std::max(lo[i], hi[i]) + 0.5);
            }
        }
        // Above 10 kHz it may ring again, but never back near the 5 kHz level.
        const double at5k = gainDb(h, 5000.0, fs);
        for (double f = 10500.0; f < fs / 2.0; f *= 1.01)
            EXPECT_LT(gainDb(h, f, fs), at5k - 6.0) << f << " Hz";
    }
}

// Reference: y(n) = 0.316 * sum over k in increasing order of h(k) * in(n - k),
// accumulated from 0, with the given response in force from sample `from[i]` on.
struct Segment {
    // First sample, counted from the start of the signal, at which taps apply. Segments must be in
    // rising order of this value; the first one applies from the start whatever it says.
    int from;
    const double* taps;
};

// A new segment takes over in full at its first sample: earlier inputs are weighted with the new
// taps too, and no tail of the old response is added.
std::vector<double> reference(const std::vector<double>& in, const std::vector<Segment>& segments)
{
    std::vector<double> out(in.size());
    size_t s = 0;
    for (size_t n = 0; n < in.size(); ++n) {
        while (s + 1 < segments.size() && static_cast<int>(n) >= segments[s + 1].from)
            ++s;
        double y = 0.0;
        // The index is worked out as a signed number, because n - k in size_t would wrap round to
        // a huge value at the start. Inputs before the signal count as 0.
        for (int k = 0; k < kTaps; ++k)
            y += segments[s].taps[k] * (static_cast<int>(n) - k >= 0 ? in[n - k] : 0.0);
        // The factor is applied once, after the sum. Scaling each product instead would round
        // differently and break the exact comparisons.
        out[n] = 0.316 * y;
    }
    return out;
}

std::vector<double> noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(gen);
    return v;
}

void runInBlocks(LWTCabinet& cab, std::vector<double>& buf, const std::vector<int>& lengths)
{
    blocktest::runInBlocks(cab, buf, lengths);
}

TEST(LWTCabinet, ImpulseGivesTheScaledResponseThenExactZeros)
{
    for (int type = 0; type < 2; ++type) {
        for (int c = 0; c < LWTCabinet::kRateClasses; ++c) {
            SCOPED_TRACE(::testing::Message() << "type " << type << " class " << c);
            LWTCabinet cab;
            cab.SetFs(kNominalRates[c]);
            cab.SetParameter(LWTCabinet::kType, type);
            std::vector<double> buf(300, 0.0);
            cab.process(buf.data(), static_cast<int>(buf.size()));
            buf.assign(600, 0.0);
            buf[0] = 1.0;
            runInBlocks(cab, buf, {8, 3, 64, 1, 17});
            const double* h = response(type, c);
            // With a single 1.0 in the history, each sum has just one product that is not zero, so
            // adding causes no rounding and the match is exact.
            for (int k = 0; k < kTaps; ++k)
                ASSERT_EQ(buf[k], 0.316 * h[k]) << "k " << k;
            for (size_t k = kTaps; k < buf.size(); ++k)
                ASSERT_EQ(buf[k], 0.0) << "k " << k;
        }
    }
}

TEST(LWTCabinet, OutputIsTheDirectConvolutionHoweverTheSignalIsCut)
{
    const std::vector<std::vector<int>> cuts = {{1}, {8}, {512}, {7, 9, 16, 1, 250}, {4096}};
    const std::vector<double> in = noise(3000, 1);
    const std::vector<double> want = reference(in, {{0, response(0, 0)}});
    for (const auto& lengths : cuts) {
        LWTCabinet cab;
        std::vector<double> buf = in;
        runInBlocks(cab, buf, lengths);
        for (size_t n = 0; n < buf.size(); ++n)
            ASSERT_EQ(buf[n], want[n]) << "n " << n << " first block " << lengths[0];
    }
}

// Each bound is the midpoint of two neighbouring nominal rates and belongs to the upper class:
// (44100 + 48000) / 2 = 46050 is already class 1. Rates beyond either end fall into the end
// classes, so 8000 gives class 0 and 384000 class 5.
TEST(LWTCabinet, RateClassesSplitAtTheBounds)
{
    const struct {
        double fs;
        int rateClass;
    } cases[] = {
        {8000.0, 0},     {44100.0, 0},    {46049.999, 0}, {46050.0, 1},  {48000.0, 1},
        {68099.999, 1},  {68100.0, 2},    {88200.0, 2},   {92099.999, 2}, {92100.0, 3},
        {96000.0, 3},    {136199.999, 3}, {136200.0, 4},  {176400.0, 4}, {184199.999, 4},
        {184200.0, 5},   {192000.0, 5},   {384000.0, 5},
    };
    for (const auto& c : cases) {
        LWTCabinet cab;
        cab.SetFs(c.fs);
        EXPECT_EQ(cab.GetRateClass(), c.rateClass) << c.fs;
        EXPECT_EQ(cab.GetFs(), c.fs);
    }
}

TEST(LWTCabinet, SetFsIgnoresNonPositiveAndUnchangedRates)
{
    LWTCabinet cab;
    EXPECT_EQ(cab.GetRateClass(), 0);
    EXPECT_EQ(cab.GetFs(), 44100.0);
    cab.SetFs(96000.0);
    // NaN needs a row of its own, because ordered comparisons with it are false and a plain check
    // for fs <= 0 would let it through.
    for (double fs : {0.0, -0.0, -48000.0, 96000.0, std::numeric_limits<double>::quiet_NaN()}) {
        cab.SetFs(fs);
        EXPECT_EQ(cab.GetRateClass(), 3) << fs;
        EXPECT_EQ(cab.GetFs(), 96000.0) << fs;
    }
}

TEST(LWTCabinet, SettersRoundTheTypeAndIgnoreWhatIsOutOfRange)
{
    using C = LWTCabinet;
    // The rows run in order on one object, so expected values carry over. 1.5 rounds to 2 and -0.6
    // to -1, which are no types, so both leave the type at 1. 1e300 fits in no int and converting
    // it would be undefined, so the range has to be checked on the double.
    const struct {
        int index;
        double value;
        double type;
        double on;
    } steps[] = {
        {C::kType, 1.4, 1.0, 1.0}, {C::kType, -0.4, 0.0, 1.0}, {C::kType, 0.5, 1.0, 1.0},
        {C::kType, 1.5, 1.0, 1.0}, {C::kType, -0.6, 1.0, 1.0}, {C::kType, std::nan(""), 1.0, 1.0},
        {C::kType, 1e300, 1.0, 1.0}, {C::kNumParameters, 0.0, 1.0, 1.0}, {-1, 0.0, 1.0, 1.0},
        {C::kEnabled, 0.49, 1.0, 0.0}, {C::kEnabled, 0.2, 1.0, 0.0}, {C::kEnabled, 0.5, 1.0, 1.0},
        {C::kType, 0.0, 0.0, 1.0},
    };
    LWTCabinet cab;
    EXPECT_EQ(cab.GetParameter(LWTCabinet::kEnabled), 1.0);
    EXPECT_EQ(cab.GetParameter(LWTCabinet::kType), 0.0);
    for (const auto& s : steps) {
        cab.SetParameter(s.index, s.value);
        EXPECT_EQ(cab.GetParameter(LWTCabinet::kType), s.type) << s.index << " " << s.value;
        EXPECT_EQ(cab.GetParameter(LWTCabinet::kEnabled), s.on) << s.index << " " << s.value;
    }
    EXPECT_EQ(cab.GetParameter(LWTCabinet::kNumParameters), 0.0);

    // Both fields differ from what the last row left, on and type 0, so a field that was not taken
    // over would show.
    cab.SetParameters(LWTCabinetParameters{false, 1});
    EXPECT_FALSE(cab.GetParameters().enabled);
    EXPECT_EQ(cab.GetParameters().type, 1);
}

// The change falls between two calls with no reset, so sample 700 is already computed with the new
// taps over inputs from before it. All responses have the same length, so the stored history fits
// each of them.
TEST(LWTCabinet, TypeAndRateClassChangesTakeEffectAtTheNextSample)
{
    const std::vector<double> in = noise(1500, 2);
    const int at = 700;
    struct Case {
        const char* name;
        void (*change)(LWTCabinet&);
        const double* after;
    };
    const Case cases[] = {
        {"type", [](LWTCabinet& c) { c.SetParameter(LWTCabinet::kType, 1.0); }, response(1, 0)},
        {"rate", [](LWTCabinet& c) { c.SetFs(96000.0); }, response(0, 3)},
    };
    for (const Case& c : cases) {
        LWTCabinet cab;
        std::vector<double> buf = in;
        cab.process(buf.data(), at);
        c.change(cab);
        cab.process(buf.data() + at, static_cast<int>(buf.size()) - at);
        const std::vector<double> want = reference(in, {{0, response(0, 0)}, {at, c.after}});
        for (size_t n = 0; n < buf.size(); ++n)
            ASSERT_EQ(buf[n], want[n]) << c.name << " n " << n;
    }
}

TEST(LWTCabinet, SwitchedOffLeavesTheSignalAloneAndKeepsTheHistory)
{
    LWTCabinet cab;
    const std::vector<double> before = noise(1000, 3);
    std::vector<double> buf = before;
    cab.process(buf.data(), static_cast<int>(buf.size()));

    cab.SetParameter(LWTCabinet::kEnabled, 0.0);
    // The fade at 44100 Hz reaches dry at its 883rd sample and feeds the history until then.
    std::vector<double> fade = noise(883, 5);
    // Collects what the history should hold: the 1000 samples from before, the 883 of the fade
    // and, further down, the silence. The samples passed while off are left out.
    std::vector<double> fed = before;
    fed.insert(fed.end(), fade.begin(), fade.end());
    cab.process(fade.data(), static_cast<int>(fade.size()));
    ASSERT_FALSE(cab.GetBypass().IsActive());

    std::vector<double> off = noise(700, 4);
    // If this NaN got into the history, each later sum that covers it would be NaN.
    off[5] = std::numeric_limits<double>::quiet_NaN();
    off[6] = -0.0;
    std::vector<double> untouched = off;
    runInBlocks(cab, off, {256, 13});
    // Compares bytes, since == would call the NaN unequal to itself and would not tell -0.0 from
    // 0.0.
    EXPECT_EQ(std::memcmp(off.data(), untouched.data(), off.size() * sizeof(double)), 0);

    // Switched on again with silence in: the output is the faded-in tail of
    // what was stored before the switch-off.
    cab.SetParameter(LWTCabinet::kEnabled, 1.0);
    std::vector<double> on(400, 0.0);
    cab.process(on.data(), static_cast<int>(on.size()));
    fed.insert(fed.end(), on.size(), 0.0);
    const std::vector<double> want = reference(fed, {{0, response(0, 0)}});
    // The direct sum counts from the first sample ever fed, so the output after switching on
    // begins at 1000 + 883 = 1883.
    const size_t start = before.size() + fade.size();
    double mix = 0.0;
    const double step = 1.0 / (0.02 * 44100.0);
    bool heard = false;
    for (size_t n = 0; n < on.size(); ++n) {
        // The step comes before the sample, so the first output already has a mix of 1/882. After
        // 400 samples the mix is only about 0.45, so the cap at 1 is not reached here.
        mix = std::min(mix + step, 1.0);
        // The mix is a running sum of steps; allow for its rounding.
        EXPECT_NEAR(on[n], mix * want[start + n], 1e-12) << "n " << n;
        heard = heard || on[n] != 0.0;
        // From here on the kTaps inputs under the sum are all silence from after the switch-on, so
        // the result is exactly zero and needs no tolerance.
        if (n >= static_cast<size_t>(kTaps) - 1) {
            EXPECT_EQ(on[n], 0.0) << "n " << n;
        }
    }
    EXPECT_TRUE(heard);
}

} // namespace
