/*
 * Checks Filter by its output samples, its state queries and its stored settings. Frequency
 * responses are measured with sines and held against a table worked out here in long double, which
 * is itself anchored to closed-form values. Crossfades, block splitting, the two-buffer form and
 * the chain runner are compared sample for sample with reference filters that reach the same
 * result by a simpler path. Such exact comparisons need equal histories, so a reference either
 * settles on silence first or hears the same past as the filter under test. A changed coefficient
 * setting stays pending until a later process call starts its fade.
 */
#include "dsp/Filter.h"

#include "BlockSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The rate a new Filter starts with, so the table and the sine measurement below fit filters on
// which SetFs was not called.
const double kFs = 44100.0;
const long double kPiL = 3.141592653589793238462643383279502884L;

void run(Filter& f, std::vector<double>& signal, const std::vector<int>& blocks = {512})
{
    blocktest::runInBlocks(f, signal, blocks);
}

// Lets every pending change and fade finish on silence, which leaves zero histories.
void settle(Filter& f)
{
    std::vector<double> zeros(512, 0.0);
    // At least four blocks run, 2048 samples, which covers the 1368 of one fade at 44100 Hz. The
    // limit of 100 blocks turns a fade that does not end into a failed assertion instead of a
    // hang. A switched-out filter holds its change back, so settle has to be called while the
    // filter is on.
    for (int block = 0; block < 100 && (block < 4 || f.IsFading() || f.IsPending()); ++block)
        f.process(zeros.data(), static_cast<int>(zeros.size()));
    // An ASSERT in a helper returns from the helper alone, so the calling test carries on after a
    // failure here.
    ASSERT_FALSE(f.IsFading());
    ASSERT_FALSE(f.IsPending());
}


// The seed fixes the sequence: equal seeds give equal signals, and tests that need unrelated
// signals pass different ones.
std::vector<double> noise(int n, unsigned seed)
{
    return blocktest::lcgNoise(n, seed);
}

// |H| at frequency f from the response table, evaluated independently in long double.
long double tableMagnitude(int type, long double freq, long double Q, long double gain, long double f)
{
    // G is the full gain as a factor and A is its square root: 12 dB gives G = 3.981 and A =
    // 1.995. The peaking and second-order shelf rows are built from A and reach A * A = G where
    // their boost is complete.
    const long double G = std::pow(10.0L, 0.05L * gain);
    const long double A = std::pow(10.0L, 0.025L * gain);
    // For 1000 Hz at a rate of 44100 Hz, w0 is 0.1425 radians per sample, alpha at Q 0.7071 is
    // 0.1004 and K is about 14.0.
    const long double w0 = 2 * kPiL * freq / kFs;
    const long double cs = std::cos(w0), sn = std::sin(w0);
    const long double alpha = sn * 0.5L / Q;
    const long double t = std::tan(w0 / 2), K = 1 / t;
    const long double s = 2 * std::sqrt(A) * alpha;
    // A type outside 0 to 13 would keep these values and yield magnitude 0 rather than a division
    // by zero.
    long double N[3] = {0, 0, 0}, D[3] = {1, 0, 0};
    // Takes the numerator first, then the denominator, each by rising delay. Nothing is normalised
    // by d0, since a common factor cancels in the final quotient.
    auto set = [&](long double n0, long double n1, long double n2, long double d0, long double d1,
                   long double d2) {
        N[0] = n0, N[1] = n1, N[2] = n2, D[0] = d0, D[1] = d1, D[2] = d2;
    };
    switch (type) {
    case 0: set(G, 0, 0, 1, 0, 0); break;
    // Easy to check at both ends: at 0 Hz the sums are 2G over 2, so G, and at half the rate the
    // numerator G - G vanishes.
    case 1: set(G, G, 0, K + 1, 1 - K, 0); break;
    case 2: set(G, -G, 0, t + 1, t - 1, 0); break;
    // At 0 Hz this is 2G over 2, so G, and at half the rate 2K over 2K, so 1. The next row has the
    // two ends the other way round.
    case 3: set(G + K, G - K, 0, K + 1, 1 - K, 0); break;
    case 4: set(1 + K * G, 1 - K * G, 0, K + 1, 1 - K, 0); break;
    // The numerator is the denominator in reverse order times G, which makes the magnitude G at
    // every frequency. Type 13 does the same with second-order terms.
    case 5: set(G * (1 - K), G * (1 + K), 0, K + 1, 1 - K, 0); break;
    case 6: set(G * (1 - cs) / 2, G * (1 - cs), G * (1 - cs) / 2, 1 + alpha, -2 * cs, 1 - alpha); break;
    case 7: set(G * (1 + cs) / 2, -G * (1 + cs), G * (1 + cs) / 2, 1 + alpha, -2 * cs, 1 - alpha); break;
    case 8: set(G * alpha, 0, -G * alpha, 1 + alpha, -2 * cs, 1 - alpha); break;
    // The numerator's zeros lie on the unit circle at freq itself, so the response there is
    // exactly zero whatever Q is.
    case 9: set(G, -2 * G * cs, G, 1 + alpha, -2 * cs, 1 - alpha); break;
    // At the centre the terms without alpha cancel and leave alpha * A over alpha / A, which is G.
    // At 0 dB A is 1 and both polynomials are the same.
    case 10: set(1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A); break;
    // At 0 Hz the sums are 4A * A * (1 - cs) over 4 * (1 - cs), so G; at half the rate they are
    // equal, so 1. The next row flips the signs that swap these two ends.
    case 11:
        set(A * ((A + 1) - (A - 1) * cs + s), 2 * A * ((A - 1) - (A + 1) * cs), A * ((A + 1) - (A - 1) * cs - s),
            (A + 1) + (A - 1) * cs + s, -2 * ((A - 1) + (A + 1) * cs), (A + 1) + (A - 1) * cs - s);
        break;
    case 12:
        set(A * ((A + 1) + (A - 1) * cs + s), -2 * A * ((A - 1) + (A + 1) * cs), A * ((A + 1) + (A - 1) * cs - s),
            (A + 1) - (A - 1) * cs + s, 2 * ((A - 1) - (A + 1) * cs), (A + 1) - (A - 1) * cs - s);
        break;
    case 13: set(G * (1 - alpha), -2 * G * cs, G * (1 + alpha), 1 + alpha, -2 * cs, 1 - alpha); break;
    }
    // One sample of delay at the probe frequency, a point on the unit circle; its square is the
    // delay of two samples.
    const std::complex<long double> z1 = std::polar(1.0L, -2 * kPiL * f / kFs);
    const std::complex<long double> z2 = z1 * z1;
    return std::abs((N[0] + N[1] * z1 + N[2] * z2) / (D[0] + D[1] * z1 + D[2] * z2));
}

// A quarter second lets the pending fade and the transient die away.
double measuredMagnitude(Filter& f, int freqHz)
{
    // The frequency is a whole number of hertz, so a one-second projection covers whole periods.
    // The 11025 samples of lead-in are about eight times the length of a fade.
    return blocktest::sineMagnitude(f, freqHz, 11025, kFs);
}

// One setting to measure, with freq in Hz and gain in dB; the flat-settings test uses the same
// rows.
struct ResponseCase {
    int type;
    double freq, Q, gain;
};

TEST(Filter, SineResponseOfEveryTypeMatchesTheResponseTable)
{
    // The first row of each type sits at 1000 Hz and Q 0.7071, and later rows move the corner, Q
    // or gain. Types 0 to 5 keep Q at 0.7071 throughout, as their table rows do not contain it.
    const std::vector<ResponseCase> cases = {
        {0, 1000, 0.7071, 0}, {0, 1000, 0.7071, -9.5},
        {1, 1000, 0.7071, 0}, {1, 250, 0.7071, 6},
        {2, 1000, 0.7071, 0}, {2, 4000, 0.7071, -3},
        {3, 1000, 0.7071, 12}, {3, 300, 0.7071, -10},
        {4, 1000, 0.7071, 12}, {4, 3000, 0.7071, -10},
        {5, 1000, 0.7071, 0}, {5, 200, 0.7071, 4},
        {6, 1000, 0.7071, 0}, {6, 2500, 4.0, -6},
        {7, 1000, 0.7071, 0}, {7, 120, 2.0, 3},
        {8, 1000, 0.7071, 0}, {8, 600, 5.0, 6},
        {9, 1000, 0.7071, 0}, {9, 3000, 2.0, -2},
        {10, 1000, 0.7071, 0}, {10, 1000, 1.0, 12}, {10, 250, 3.0, -15},
        {11, 1000, 0.7071, 0}, {11, 200, 0.7071, 9}, {11, 500, 1.5, -12},
        {12, 1000, 0.7071, 0}, {12, 3000, 0.7071, 9}, {12, 6000, 0.5, -12},
        {13, 1000, 0.7071, 0}, {13, 700, 3.0, -4},
    };
    // Whole hertz below half the rate, with 31 Hz below and 16000 Hz above every corner used in
    // the cases.
    const std::vector<int> probes = {31, 200, 1000, 2500, 7000, 16000};
    for (const ResponseCase& c : cases) {
        for (int probe : probes) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.freq) + " Hz, Q " +
                         std::to_string(c.Q) + ", " + std::to_string(c.gain) + " dB, probe " +
                         std::to_string(probe) + " Hz");
            // A new filter for each probe, so that no ring-out of an earlier sine reaches the
            // measurement.
            Filter f;
            f.SetParameters({true, c.type, c.freq, c.Q, c.gain});
            const double want = static_cast<double>(tableMagnitude(c.type, c.freq, c.Q, c.gain, probe));
            // Double-precision filtering and a one-second projection stay far
            // below 1e-9; a wrong coefficient shows at the percent level.
            EXPECT_NEAR(measuredMagnitude(f, probe), want, 1e-9 * std::max(1.0, want));
        }
    }
}

// Closed-form values at the corner or centre, so that the table transcription
// above is itself checked against the textbook responses.
TEST(Filter, ResponseAtTheCornerHasTheTextbookValue)
{
    struct Anchor {
        std::string what;
        int type;
        double Q, gain;
        // The 1000 Hz corner where the expected value belongs to that point; the flat responses
        // are probed away from it, at 3000, 7000 and 200 Hz.
        int probe;
        double want;
    };
    // Factors of 1.995 and 3.981. At 12 dB the first-order shelves are expected to pass the corner
    // at sqrt((1 + 15.85) / 2) = 2.903, the second-order ones at half the decibels, which is
    // 1.995.
    const double G6 = std::pow(10.0, 6.0 / 20.0), G12 = std::pow(10.0, 12.0 / 20.0);
    const std::vector<Anchor> anchors = {
        {"gain only scales by G", 0, 0.7071, -6, 3000, std::pow(10.0, -6.0 / 20.0)},
        {"first-order low-pass is 3 dB down", 1, 0.7071, 0, 1000, std::sqrt(0.5)},
        {"first-order high-pass is 3 dB down", 2, 0.7071, 0, 1000, std::sqrt(0.5)},
        {"first-order low shelf: rms of G and 1", 3, 0.7071, 12, 1000, std::sqrt((1 + G12 * G12) / 2)},
        {"first-order high shelf: rms of 1 and G", 4, 0.7071, 12, 1000, std::sqrt((1 + G12 * G12) / 2)},
        {"first-order all-pass is flat at G", 5, 0.7071, 6, 7000, G6},
        {"low-pass peaks to G Q", 6, 3.0, 6, 1000, 3.0 * G6},
        {"high-pass peaks to G Q", 7, 3.0, 6, 1000, 3.0 * G6},
        {"band-pass peaks to G", 8, 3.0, 6, 1000, G6},
        {"notch is null at the centre", 9, 1.0, 0, 1000, 0.0},
        {"peaking reaches G at the centre", 10, 2.0, 12, 1000, G12},
        {"low shelf is halfway (A) at the corner", 11, 0.7071, 12, 1000, std::pow(10.0, 6.0 / 20.0)},
        {"high shelf is halfway (A) at the corner", 12, 0.7071, 12, 1000, std::pow(10.0, 6.0 / 20.0)},
        {"all-pass is flat at G", 13, 2.0, 6, 200, G6},
    };
    for (const Anchor& a : anchors) {
        SCOPED_TRACE(a.what);
        Filter f;
        f.SetParameters({true, a.type, 1000.0, a.Q, a.gain});
        // Above 1 the tolerance is relative, about 6e-9 for the low-pass peak of 5.99. Below 1 it
        // is absolute, which the notch needs, as its expected value is 0.
        EXPECT_NEAR(measuredMagnitude(f, a.probe), a.want, 1e-9 * std::max(1.0, a.want));
    }
}

// At 0 dB both G and A are 1, and in the table rows of these types the numerator then equals the
// denominator, so the output should be the input.
TEST(Filter, FlatSettingsPassTheSignalApartFromTheFlushRounding)
{
    const std::vector<ResponseCase> flat = {
        {0, 1000, 0.7071, 0}, {10, 1000, 0.7071, 0}, {10, 80, 8.0, 0}, {11, 300, 1.0, 0}, {12, 5000, 0.5, 0},
    };
    for (const ResponseCase& c : flat) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " at " + std::to_string(c.freq) + " Hz");
        Filter f;
        f.SetParameters({true, c.type, c.freq, c.Q, c.gain});
        // Without this the fade from the constructor's 1000 Hz low-pass would still be in the
        // output.
        settle(f);
        const std::vector<double> x = noise(4096, 7);
        std::vector<double> y = x;
        run(f, y);
        for (size_t i = 0; i < x.size(); ++i) {
            // Numerator and denominator cancel only up to the rounding of the
            // normalised coefficients and the +1e-10 -1e-10 flush, which poles
            // close to the unit circle (80 Hz at Q 8) amplify to about 1e-14.
            ASSERT_NEAR(y[i], x[i], 1e-12) << "sample " << i;
        }
    }
}

// Old and new settings used by the crossfade tests.
const FilterParameters kOld = {true, Filter::kLowPass, 800.0, 0.7071, 0.0};
// Differs from kOld in type, frequency, Q and gain, so exact comparison can tell which bank a
// sample came from.
const FilterParameters kNew = {true, Filter::kHighPass, 2500.0, 2.0, 6.0};
const FilterParameters kThird = {true, Filter::kPeaking, 300.0, 1.0, -9.0};

// At 44100 Hz the lead of 1 ms is 44.1 samples and the whole 31 ms are 1367.1. Hence 45 samples of
// the old bank alone, and an end at sample 1368.
TEST(Filter, CrossfadeKeepsTheOldBankForOneMillisecondAndEndsAtThe1368thSample)
{
    const std::vector<double> before = noise(3000, 1);
    const std::vector<double> after = noise(2000, 2);

    // The filter under test and a twin that keeps the old settings see the same past.
    Filter f, refOld;
    // Both filters also go through the same first fade, from the constructor's settings; the 3000
    // samples of the past outlast its 1368.
    f.SetParameters(kOld);
    refOld.SetParameters(kOld);
    std::vector<double> past = before, pastOld = before;
    run(f, past);
    run(refOld, pastOld);
    ASSERT_FALSE(f.IsFading());
    // The new bank starts from cleared histories: a filter that has seen only silence.
    Filter refNew;
    refNew.SetParameters(kNew);
    settle(refNew);

    // The change is stored here and its fade starts with the process call below, so sample counts
    // run from y[0].
    f.SetParameters(kNew);
    std::vector<double> y = after, yOld = after, yNew = after;
    // Cutting the signal at 1367 and 1368 lets IsFading be read just before and just after the
    // last faded sample.
    f.process(y.data(), 1367);
    EXPECT_TRUE(f.IsFading()) << "still fading after 1367 samples";
    f.process(y.data() + 1367, 1);
    EXPECT_FALSE(f.IsFading()) << "fade over after the 1368th sample";
    f.process(y.data() + 1368, static_cast<int>(y.size()) - 1368);
    run(refOld, yOld);
    run(refNew, yNew);

    for (int i = 0; i < 45; ++i)
        ASSERT_EQ(y[i], yOld[i]) << "sample " << i << " comes from the old bank alone";
    EXPECT_NE(y[45], yOld[45]) << "the 46th sample already mixes in the new bank";
    EXPECT_NE(y[1367], yNew[1367]) << "the 1368th sample still carries a trace of the old bank";
    // Equality is exact because the new bank has been fed since the first sample of the fade, as
    // refNew was, although it was not heard in the first 45.
    for (size_t i = 1368; i < y.size(); ++i)
        ASSERT_EQ(y[i], yNew[i]) << "sample " << i << " comes from the new bank alone";
}

TEST(Filter, ChangeDuringAFadeWaitsForTheFirstBlockAfterIt)
{
    // Three blocks are 1536 samples, so the end of the fade at 1368 falls inside the third and
    // leaves 168 samples of the new bank alone before the next block.
    const int block = 512;
    Filter f, refNew, refThird;
    f.SetParameters(kOld);
    settle(f);
    refNew.SetParameters(kNew);
    settle(refNew);
    refThird.SetParameters(kThird);
    settle(refThird);

    std::vector<double> x = noise(8 * block, 3);
    std::vector<double> y = x, yNew = x;
    f.SetParameters(kNew);
    f.process(y.data(), block);
    f.process(y.data() + block, block);
    // Mid-fade: the change is stored and waits.
    f.SetParameters(kThird);
    EXPECT_TRUE(f.IsPending());
    f.process(y.data() + 2 * block, block); // the first fade ends at sample 1368, inside this block
    EXPECT_FALSE(f.IsFading());
    EXPECT_TRUE(f.IsPending());
    // refNew runs over the whole signal, not just the first three blocks, because it is also the
    // reference for the outgoing bank of the second fade.
    run(refNew, yNew);
    for (int i = 1368; i < 3 * block; ++i)
        ASSERT_EQ(y[i], yNew[i]) << "sample " << i << ": the second change must not be heard yet";

    // The second fade starts with the next block, from the bank of the first change.
    f.process(y.data() + 3 * block, 5 * block);
    // The third bank starts from cleared histories when its fade starts, at sample 1536, so its
    // reference hears the signal from there on.
    std::vector<double> yThird(x.begin() + 3 * block, x.end());
    run(refThird, yThird);
    for (int i = 3 * block; i < 3 * block + 45; ++i)
        ASSERT_EQ(y[i], yNew[i]) << "sample " << i;
    // The second fade ends at 1536 + 1368 = 2904, which leaves 1192 samples to compare.
    for (int i = 3 * block + 1368; i < 8 * block; ++i)
        ASSERT_EQ(y[i], yThird[i - 3 * block]) << "sample " << i;
}

// One row: act runs on a settled filter with kStart's settings, then every setting and the pending
// flag are compared.
struct AcceptanceCase {
    std::string what;
    std::function<void(Filter&)> act;
    FilterParameters want; // settings afterwards
    bool dirty;            // a coefficient change is pending afterwards
};

// Starting point of every row: steady at 44100 Hz with these settings.
const FilterParameters kStart = {true, Filter::kLowPass, 1000.0, 0.7071, 0.0};

TEST(Filter, SettersAndSetFsAcceptOnlyTheirIntervals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Builds the expected settings as kStart plus an edit, so each row also demands that the other
    // settings stayed put.
    auto with = [](std::function<void(FilterParameters&)> edit) {
        FilterParameters p = kStart;
        edit(p);
        return p;
    };
    // Types round with halves going up: 13.5 becomes 14 and is refused, -0.5 becomes 0 and is
    // taken. A frequency must lie above 0 and below half the rate. SetFs lowers one that no longer
    // fits, 1000 to 998 at a rate of 2000, and keeps it at 2001, where the limit is 1000.5.
    const std::vector<AcceptanceCase> cases = {
        {"index 0 at 0.4999 switches off without a coefficient change",
         [](Filter& f) { f.SetParameter(Filter::kEnabled, 0.4999); },
         with([](FilterParameters& p) { p.enabled = false; }), false},
        {"index 0 at 0.5 keeps it on", [](Filter& f) { f.SetParameter(Filter::kEnabled, 0.5); }, kStart, false},
        {"type 13.4 rounds to 13", [](Filter& f) { f.SetParameter(Filter::kType, 13.4); },
         with([](FilterParameters& p) { p.type = 13; }), true},
        {"type 13.5 rounds to 14: ignored", [](Filter& f) { f.SetParameter(Filter::kType, 13.5); }, kStart, false},
        {"type -0.6 rounds to -1: ignored", [](Filter& f) { f.SetParameter(Filter::kType, -0.6); }, kStart, false},
        {"type -0.5 rounds to 0", [](Filter& f) { f.SetParameter(Filter::kType, -0.5); },
         with([](FilterParameters& p) { p.type = 0; }), true},
        {"type 6.3 rounds to the current type: unchanged", [](Filter& f) { f.SetParameter(Filter::kType, 6.3); },
         kStart, false},
        {"type NaN: ignored", [&](Filter& f) { f.SetParameter(Filter::kType, nan); }, kStart, false},
        {"freq 22050 (half the rate): ignored", [](Filter& f) { f.SetParameter(Filter::kFreq, 22050.0); }, kStart,
         false},
        {"freq 0: ignored", [](Filter& f) { f.SetParameter(Filter::kFreq, 0.0); }, kStart, false},
        {"freq -100: ignored", [](Filter& f) { f.SetParameter(Filter::kFreq, -100.0); }, kStart, false},
        {"freq NaN: ignored", [&](Filter& f) { f.SetParameter(Filter::kFreq, nan); }, kStart, false},
        {"freq just below 22050: accepted", [](Filter& f) { f.SetParameter(Filter::kFreq, 22049.99); },
         with([](FilterParameters& p) { p.freq = 22049.99; }), true},
        {"freq unchanged", [](Filter& f) { f.SetParameter(Filter::kFreq, 1000.0); }, kStart, false},
        {"Q 0: ignored", [](Filter& f) { f.SetParameter(Filter::kQ, 0.0); }, kStart, false},
        {"Q -1: ignored", [](Filter& f) { f.SetParameter(Filter::kQ, -1.0); }, kStart, false},
        {"Q NaN: ignored", [&](Filter& f) { f.SetParameter(Filter::kQ, nan); }, kStart, false},
        {"Q 0.001: accepted", [](Filter& f) { f.SetParameter(Filter::kQ, 0.001); },
         with([](FilterParameters& p) { p.Q = 0.001; }), true},
        {"Q unchanged", [](Filter& f) { f.SetParameter(Filter::kQ, 0.7071); }, kStart, false},
        {"gain -40 dB: accepted", [](Filter& f) { f.SetParameter(Filter::kGain, -40.0); },
         with([](FilterParameters& p) { p.gain = -40.0; }), true},
        {"gain unchanged", [](Filter& f) { f.SetParameter(Filter::kGain, 0.0); }, kStart, false},
        {"index 5: ignored", [](Filter& f) { f.SetParameter(Filter::kNumParameters, 3.0); }, kStart, false},
        {"index -1: ignored", [](Filter& f) { f.SetParameter(-1, 3.0); }, kStart, false},
        {"SetParameters with freq at half the rate keeps the old freq and applies the rest",
         [](Filter& f) { f.SetParameters({true, Filter::kBandPass, 22050.0, 3.0, -2.0}); },
         {true, Filter::kBandPass, 1000.0, 3.0, -2.0}, true},
        {"SetFs(0): ignored", [](Filter& f) { f.SetFs(0.0); }, kStart, false},
        {"SetFs(-44100): ignored", [](Filter& f) { f.SetFs(-44100.0); }, kStart, false},
        {"SetFs of the current rate: ignored", [](Filter& f) { f.SetFs(44100.0); }, kStart, false},
        {"SetFs(1900) moves freq 1000 to 0.499 fs", [](Filter& f) { f.SetFs(1900.0); },
         with([](FilterParameters& p) { p.freq = 0.499 * 1900.0; }), true},
        {"SetFs(2000) also moves freq 1000: half the rate is not allowed", [](Filter& f) { f.SetFs(2000.0); },
         with([](FilterParameters& p) { p.freq = 0.499 * 2000.0; }), true},
        {"SetFs(2001) keeps freq 1000", [](Filter& f) { f.SetFs(2001.0); }, kStart, true},
        {"freq 12000, SetFs(22000) moves it to 0.499 * 22000, and it stays at 44100 again",
         [](Filter& f) {
             // 12000 is above the limit of 11000 at this lower rate and becomes 10978. The earlier
             // value is not remembered, so returning to 44100 Hz does not bring it back.
             f.SetParameter(Filter::kFreq, 12000.0);
             f.SetFs(22000.0);
             f.SetFs(44100.0);
         },
         with([](FilterParameters& p) { p.freq = 0.499 * 22000.0; }), true},
    };
    for (const AcceptanceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Filter f;
        f.SetParameters(kStart);
        // Clears the pending flag left by construction and SetParameters, so that afterwards the
        // flag speaks for act alone.
        settle(f);
        c.act(f);
        const FilterParameters p = f.GetParameters();
        EXPECT_EQ(p.enabled, c.want.enabled);
        EXPECT_EQ(p.type, c.want.type);
        EXPECT_EQ(p.freq, c.want.freq);
        EXPECT_EQ(p.Q, c.want.Q);
        EXPECT_EQ(p.gain, c.want.gain);
        EXPECT_EQ(f.GetParameter(Filter::kEnabled), c.want.enabled ? 1.0 : 0.0);
        EXPECT_EQ(f.GetParameter(Filter::kType), c.want.type);
        EXPECT_EQ(f.GetParameter(Filter::kFreq), c.want.freq);
        EXPECT_EQ(f.GetParameter(Filter::kQ), c.want.Q);
        EXPECT_EQ(f.GetParameter(Filter::kGain), c.want.gain);
        // Switching on or off is not a coefficient change. It shows in the bypass state below at
        // once, without a process call.
        EXPECT_EQ(f.IsPending(), c.dirty);
        EXPECT_EQ(f.GetBypass().GetState(), c.want.enabled ? 1.0 : 0.0);
    }
}

// Samples of a coefficient change that come from the old bank alone, and the
// 1-based sample after which the fade is over; the new bank gives silence.
std::pair<int, int> crossfadeTiming(double fs)
{
    Filter f;
    f.SetFs(fs);
    // Gain alone has no memory, so with a constant input of 1 each output shows the mix of the two
    // banks directly.
    f.SetParameters({true, Filter::kGainOnly, 1000.0, 0.7071, 0.0});
    settle(f);
    // The old bank's answer to 1 is measured rather than assumed, so the comparison below holds to
    // the bit whatever the rounding.
    double old = 1.0;
    f.process(&old, 1);
    f.SetParameter(Filter::kGain, -400.0); // a factor of 1e-20: silence
    // held is the last sample still equal to the old output. end stays 0 if the limit is reached
    // with the fade unfinished, which the callers' comparisons would show.
    int held = 0, end = 0;
    for (int n = 1; end == 0 && n < 100000; ++n) {
        double x = 1.0;
        f.process(&x, 1);
        if (x == old)
            held = n;
        if (!f.IsFading())
            end = n;
    }
    return {held, end};
}

// The samples of a switch-off until the filter stops.
int switchOffLength(double fs)
{
    Filter f;
    f.SetFs(fs);
    settle(f);
    f.SetParameter(Filter::kEnabled, 0.0);
    int n = 0;
    // One sample per call, so n is the exact count; the limit ends the loop if the bypass stays
    // active.
    for (double x = 0.0; f.GetBypass().IsActive() && n < 100000; ++n)
        f.process(&x, 1);
    return n;
}

TEST(Filter, SetFsScalesTheCrossfadeAndTheSwitchFadeWithTheRate)
{
    Filter f;
    EXPECT_EQ(f.GetFs(), 44100.0);
    EXPECT_EQ(crossfadeTiming(44100.0), std::make_pair(45, 1368));
    EXPECT_EQ(switchOffLength(44100.0), 883);
    // 1 ms lead, 31 ms in all and 20 ms to switch off, each to within the
    // sample that the rounding of the accumulated steps may add.
    for (double fs : {96000.0, 8000.0}) {
        SCOPED_TRACE(fs);
        // The targets are 96, 2976 and 1920 samples at 96000 Hz, and 8, 248 and 160 at 8000 Hz.
        const std::pair<int, int> t = crossfadeTiming(fs);
        EXPECT_NEAR(t.first, 0.001 * fs, 1.0);
        EXPECT_NEAR(t.second, 0.031 * fs, 1.0);
        EXPECT_NEAR(switchOffLength(fs), 0.02 * fs, 1.0);
    }
    // An index past the last parameter reads as 0.
    EXPECT_EQ(f.GetParameter(7), 0.0);
}

TEST(Filter, ConstructorLeavesBothBanksFilledAndAChangePending)
{
    Filter f;
    const FilterParameters p = f.GetParameters();
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.type, Filter::kLowPass);
    EXPECT_EQ(p.freq, 1000.0);
    EXPECT_EQ(p.Q, 0.7071);
    EXPECT_EQ(p.gain, 0.0);
    EXPECT_TRUE(f.IsPending());
    EXPECT_FALSE(f.IsFading());
    // The banks are compared with each other, and b0 above zero rules out that they agree merely
    // because both are empty.
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_GT(f.Coefficients(b).b0, 0.0);
        EXPECT_EQ(f.Coefficients(b).b0, f.Coefficients(1 - b).b0);
        EXPECT_EQ(f.Coefficients(b).a1, f.Coefficients(1 - b).a1);
    }
}

TEST(Filter, SwitchedOutFilterLeavesTheBufferUntouchedAndAppliesChangesWhenSwitchedIn)
{
    Filter f;
    f.SetParameters(kOld);
    settle(f);
    f.SetParameter(Filter::kEnabled, 0.0);
    // 20 ms are 882 samples at 44100 Hz, and the accumulated steps need one more to reach the end.
    std::vector<double> x = noise(883, 4), y = x;
    f.process(y.data(), 883);
    EXPECT_FALSE(f.IsFading()) << "switching off starts no coefficient fade";
    EXPECT_FALSE(f.GetBypass().IsActive()) << "the 20 ms fade-out ends at the 883rd sample";
    // The last sample of the fade-out is already the dry input exactly.
    EXPECT_EQ(y[882], x[882]);

    f.SetParameter(Filter::kFreq, 3000.0);
    x = noise(2000, 5);
    y = x;
    run(f, y);
    EXPECT_EQ(y, x) << "a switched-out filter does not touch the buffer";
    EXPECT_TRUE(f.IsPending()) << "the change waits";

    f.SetParameter(Filter::kEnabled, 1.0);
    // One short block is enough to turn the waiting change into a running fade, and too short to
    // finish it.
    f.process(y.data(), 64);
    EXPECT_TRUE(f.IsFading()) << "the waiting change crossfades once switched in";
    EXPECT_FALSE(f.IsPending());
}

TEST(Filter, OutputDoesNotDependOnHowTheSignalIsSplitIntoBlocks)
{
    // Among these are single samples, an empty block, and cuts at 1367 and 1368, on either side of
    // the fade's last sample.
    const std::vector<std::vector<int>> splits = {{1}, {7, 1, 300, 0, 64}, {4096}, {1367, 1, 2, 513}};
    const std::vector<double> x = noise(6000, 6);
    // Not settled first, so the fade from the constructor's bank is part of what must not depend
    // on the split.
    Filter whole;
    whole.SetParameters(kNew);
    std::vector<double> want = x;
    whole.process(want.data(), static_cast<int>(want.size()));
    for (const std::vector<int>& split : splits) {
        SCOPED_TRACE(split.size());
        Filter f;
        f.SetParameters(kNew);
        std::vector<double> y = x;
        run(f, y, split);
        EXPECT_EQ(y, want);
    }
}

TEST(Filter, TwoBufferFormRunsEachChannelLikeItsOwnMonoFilter)
{
    // Different noise in each channel, so that a history shared between the two would show.
    const std::vector<double> left = noise(3000, 8), right = noise(3000, 9);
    Filter stereo, monoL, monoR;
    for (Filter* f : {&stereo, &monoL, &monoR})
        f->SetParameters(kOld);
    std::vector<double> l = left, r = right, wantL = left, wantR = right;
    // A change mid-way, so that the shared fade path is compared too.
    for (int pos = 0; pos < 3000; pos += 500) {
        // The first fade is still running at sample 1000, so this change waits for the block at
        // 1500. Its fade ends at 2868, still inside the 3000 samples.
        if (pos == 1000) {
            for (Filter* f : {&stereo, &monoL, &monoR})
                f->SetParameters(kNew);
        }
        stereo.process(l.data() + pos, r.data() + pos, 500);
        monoL.process(wantL.data() + pos, 500);
        monoR.process(wantR.data() + pos, 500);
    }
    EXPECT_EQ(l, wantL);
    EXPECT_EQ(r, wantR);
}

// The chain runner is an arrangement of the same arithmetic: its samples must be
// those of calling process on each filter in turn, in every block, including
// blocks shorter than the chain, fading blocks and a switched-out stage.
TEST(Filter, ChainGivesTheSamplesOfFilteringOneAfterAnother)
{
    // a runs through ProcessChain and b through separate calls. The comparison holds as long as
    // both sets get the same settings at the same positions.
    Filter a[3], b[3];
    const FilterParameters settings[3] = {kOld, kNew, kThird};
    for (int k = 0; k < 3; ++k) {
        a[k].SetParameters(settings[k]);
        b[k].SetParameters(settings[k]);
    }
    Filter* const chain[3] = {&a[0], &a[1], &a[2]};
    const std::vector<double> x = noise(12000, 10);
    std::vector<double> y = x, want = x;
    const std::vector<int> blocks = {512, 3, 2, 1, 4, 900, 64};
    size_t pos = 0, k = 0;
    int round = 0;
    while (pos < x.size()) {
        // The lengths repeat in a cycle of 1486 samples, and the last block is cut to what is
        // left.
        const int n = static_cast<int>(std::min<size_t>(blocks[k++ % blocks.size()], x.size() - pos));
        auto both = [&](int i, int index, double value) {
            a[i].SetParameter(index, value);
            b[i].SetParameter(index, value);
        };
        // Round 20 begins at sample 4394, long after the initial fades, so here the middle stage
        // fades while its neighbours are steady.
        if (round == 20)
            both(1, Filter::kFreq, 1800.0);
        // Round 40 begins at sample 7952. The last stage takes 883 samples to switch out, and the
        // blocks after that run with it inactive.
        if (round == 40)
            both(2, Filter::kEnabled, 0.0);
        if (round == 60)
            both(2, Filter::kEnabled, 1.0);
        Filter::ProcessChain(chain, y.data() + pos, n);
        for (Filter& f : b)
            f.process(want.data() + pos, n);
        pos += n;
        ++round;
    }
    EXPECT_EQ(y, want);
}

} // namespace
