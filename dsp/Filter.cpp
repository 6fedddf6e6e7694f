/*
 * Filters one or two channels through a single biquad section whose type, frequency, Q and gain
 * can change while it runs. SetParameter and SetFs only store settings and raise the crossfade's
 * flag. The next active block in Run takes the flag, has Update compute the new coefficients into
 * the bank that was idle, and fades over from the old bank. Switching on and off goes through
 * bypass instead and leaves the coefficients alone.
 */
#include "dsp/Filter.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// Near 1e-10 a double resolves steps of about 1.3e-26, so anything far below that is lost in the
// sum: 1e-30 comes out as 0, while 0.5 is practically unchanged. It relies on the two operations
// being done in the order written.
inline double flush(double v) { return (v + 1e-10) - 1e-10; }

} // namespace

// A start weight of 31/30 with a 0.03 s fade lets a new bank run unheard for 1/30 of 0.03 s, which
// is 1 ms or about 44 samples at 44100 Hz.
Filter::Filter()
    : settings{true, kLowPass, 1000.0, 0.7071, 0.0}, fs(0.0), x1{}, x2{}, y1{}, y2{}, x1R{}, x2R{}, y1R{},
      y2R{}, a1{}, a2{}, b0{}, b1{}, b2{}, cross(31.0 / 30.0, 0.03)
{
    // fs is still 0 here, so this counts as a change. It must come before Update, which divides by
    // fs.
    SetFs(44100.0);
    // Both banks hold a complete set from the start; the pending change stays
    // raised, so the first block crossfades to the settings current by then.
    cross.curBank = 0;
    cross.otherBank = 1;
    Update();
    // Bank 1 is left current, so the first fade computes into bank 0 and starts from this one.
    cross.curBank = 1;
    cross.otherBank = 0;
    Update();
}

void Filter::SetParameter(int index, double value)
{
    switch (index) {
    case kEnabled:
        if (value >= 0.5) {
            settings.enabled = true;
            bypass.SetState(1.0);
        } else {
            settings.enabled = false;
            bypass.SetState(0.0);
        }
        break;
    case kType: {
        // Rounds to the nearest type, so 2.4 gives 2 and 2.6 gives 3. The negated range test also
        // refuses NaN, and it comes before the cast, which is undefined for values an int cannot
        // hold.
        const double r = std::floor(value + 0.5);
        if (!(r >= 0.0 && r < kNumTypes))
            return;
        const int t = static_cast<int>(r);
        if (t == settings.type)
            return;
        settings.type = t;
        cross.Raise();
        break;
    }
    case kFreq:
        // Accepts only frequencies strictly between 0 and half the rate: at 44100 Hz, 22050 is
        // refused and the old value stays. An equal value returns early, so it starts no needless
        // fade.
        if (!(value > 0.0 && value < 0.5 * fs) || value == settings.freq)
            return;
        settings.freq = value;
        cross.Raise();
        break;
    case kQ:
        if (!(value > 0.0) || value == settings.Q)
            return;
        settings.Q = value;
        cross.Raise();
        break;
    case kGain:
        if (value == settings.gain)
            return;
        settings.gain = value;
        cross.Raise();
        break;
    default:
        break;
    }
}

double Filter::GetParameter(int index) const
{
    switch (index) {
    case kEnabled:
        return settings.enabled ? 1.0 : 0.0;
    case kType:
        return settings.type;
    case kFreq:
        return settings.freq;
    case kQ:
        return settings.Q;
    case kGain:
        return settings.gain;
    default:
        return 0.0;
    }
}

FilterParameters Filter::GetParameters() const
{
    return {settings.enabled, settings.type, settings.freq, settings.Q, settings.gain};
}

// Goes through the setters, so a refused field keeps its old value while the others still apply.
// The frequency is checked against the current rate, so call SetFs first when both change.
void Filter::SetParameters(const FilterParameters& p)
{
    SetParameter(kEnabled, p.enabled ? 1.0 : 0.0);
    SetParameter(kType, p.type);
    SetParameter(kFreq, p.freq);
    SetParameter(kQ, p.Q);
    SetParameter(kGain, p.gain);
}

void Filter::SetFs(double newFs)
{
    if (!(newFs > 0.0) || newFs == fs)
        return;
    fs = newFs;
    // Keeps the frequency below half the new rate: 30000 Hz set at 96000 becomes 22005.9 at 44100.
    // The earlier value is not remembered when the rate goes up again.
    if (settings.freq >= 0.5 * fs)
        settings.freq = 0.499 * fs;
    bypass.SetFs(fs);
    cross.SetFs(fs);
}

// Writes to cross.curBank, so the caller must have chosen that bank first, as Begin does. Each
// case fills a numerator N and denominator D, which are scaled at the end so that D0 becomes 1.
void Filter::Update()
{
    const double gain = settings.gain;
    const double Q = settings.Q;
    // G is the full linear gain and A its square root: 6 dB gives G of about 1.995 and A of about
    // 1.413. Peaking and the second-order shelves use A in both numerator and denominator, and the
    // two together reach G.
    const double G = std::pow(10.0, 0.05 * gain);
    const double A = std::pow(10.0, 0.025 * gain);
    const double w0 = 2.0 * kPi * settings.freq / fs;
    const double cs = std::cos(w0);
    const double sn = std::sin(w0);
    const double alpha = sn * 0.5 / Q;

    double N0 = 0.0, N1 = 0.0, N2 = 0.0, D0 = 1.0, D1 = 0.0, D2 = 0.0;
    double t = 0.0, K = 0.0, s = 0.0;
    const int type = settings.type;
    // Relies on the first-order types being contiguous in the enum; one placed outside this range
    // would be computed with t and K still 0.
    if (type >= kFirstOrderLowPass && type <= kFirstOrderAllPass) {
        t = std::tan(w0 / 2.0);
        K = 1.0 / t;
    }
    if (type == kLowShelf || type == kHighShelf)
        s = 2.0 * std::sqrt(A) * alpha;

    switch (type) {
    case kGainOnly:
        N0 = G;
        break;
    case kFirstOrderLowPass:
        N0 = G;
        N1 = G;
        D0 = K + 1.0;
        D1 = 1.0 - K;
        break;
    // The same transform as the low-pass but multiplied through by t, which is why K does not
    // appear. N0 + N1 = 0 blocks DC.
    case kFirstOrderHighPass:
        N0 = G;
        N1 = -G;
        D0 = t + 1.0;
        D1 = t - 1.0;
        break;
    case kFirstOrderLowShelf:
        // At DC this gives 2G / 2 = G and at half the rate 2K / 2K = 1. The high shelf below swaps
        // the two ends.
        N0 = G + K;
        N1 = G - K;
        D0 = K + 1.0;
        D1 = 1.0 - K;
        break;
    case kFirstOrderHighShelf:
        N0 = 1.0 + K * G;
        N1 = 1.0 - K * G;
        D0 = K + 1.0;
        D1 = 1.0 - K;
        break;
    case kFirstOrderAllPass:
        N0 = G * (1.0 - K);
        N1 = G * (1.0 + K);
        D0 = K + 1.0;
        D1 = 1.0 - K;
        break;
    case kLowPass:
        N0 = G * (1.0 - cs) / 2.0;
        N1 = G * (1.0 - cs);
        N2 = G * (1.0 - cs) / 2.0;
        D0 = 1.0 + alpha;
        D1 = -2.0 * cs;
        D2 = 1.0 - alpha;
        break;
    case kHighPass:
        N0 = G * (1.0 + cs) / 2.0;
        N1 = -G * (1.0 + cs);
        N2 = G * (1.0 + cs) / 2.0;
        D0 = 1.0 + alpha;
        D1 = -2.0 * cs;
        D2 = 1.0 - alpha;
        break;
    case kBandPass:
        N0 = G * alpha;
        N1 = 0.0;
        N2 = -G * alpha;
        D0 = 1.0 + alpha;
        D1 = -2.0 * cs;
        D2 = 1.0 - alpha;
        break;
    case kNotch:
        N0 = G;
        N1 = -2.0 * G * cs;
        N2 = G;
        D0 = 1.0 + alpha;
        D1 = -2.0 * cs;
        D2 = 1.0 - alpha;
        break;
    case kPeaking:
        N0 = 1.0 + alpha * A;
        N1 = -2.0 * cs;
        N2 = 1.0 - alpha * A;
        D0 = 1.0 + alpha / A;
        D1 = -2.0 * cs;
        D2 = 1.0 - alpha / A;
        break;
    case kLowShelf:
        N0 = A * ((A + 1.0) - (A - 1.0) * cs + s);
        N1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
        N2 = A * ((A + 1.0) - (A - 1.0) * cs - s);
        D0 = (A + 1.0) + (A - 1.0) * cs + s;
        D1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
        D2 = (A + 1.0) + (A - 1.0) * cs - s;
        break;
    case kHighShelf:
        N0 = A * ((A + 1.0) + (A - 1.0) * cs + s);
        N1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
        N2 = A * ((A + 1.0) + (A - 1.0) * cs - s);
        D0 = (A + 1.0) - (A - 1.0) * cs + s;
        D1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
        D2 = (A + 1.0) - (A - 1.0) * cs - s;
        break;
    // The numerator is the denominator in reverse order times G, so the magnitude is G at every
    // frequency and only the phase varies.
    case kAllPass:
        N0 = G * (1.0 - alpha);
        N1 = -2.0 * G * cs;
        N2 = G * (1.0 + alpha);
        D0 = 1.0 + alpha;
        D1 = -2.0 * cs;
        D2 = 1.0 - alpha;
        break;
    default:
        break;
    }

    const int b = cross.curBank;
    const double inv = 1.0 / D0;
    // D1 and D2 change sign here because Biquad::Tick adds the feedback terms.
    a1[b] = flush(D1 * -inv);
    a2[b] = flush(D2 * -inv);
    b0[b] = flush(N0 * inv);
    b1[b] = flush(N1 * inv);
    b2[b] = flush(N2 * inv);
    // The bank's old history belongs to other coefficients, so the new set starts from silence and
    // settles in the unheard part of the fade.
    ClearHistory(b);
}

void Filter::ClearHistory(int b)
{
    x1[b] = x2[b] = y1[b] = y2[b] = 0.0;
    x1R[b] = x2R[b] = y1R[b] = y2R[b] = 0.0;
}

void Filter::ClearHistories()
{
    ClearHistory(0);
    ClearHistory(1);
}

template <int N>
void Filter::Run(double* const (&buffers)[N], int count)
{
    // Returns before Begin, so a change made while the bypass is inactive stays pending and is
    // picked up by the next active block.
    if (!bypass.IsActive())
        return;
    // Has to see the buffers before the filter overwrites them in place; bypass.process gets them
    // afterwards.
    bypass.senddry(buffers, count);
    if (cross.Begin())
        Update();

    if (cross.fading) {
        const int nb = cross.curBank;
        const int ob = cross.otherBank;
        const BiquadCoefficients cNew = Coefficients(nb);
        const BiquadCoefficients cOld = Coefficients(ob);
        // Both banks work on local copies of their histories, which must be stored back below or
        // the next block would continue from stale samples.
        BiquadHistory hNew[N], hOld[N];
        for (int c = 0; c < N; ++c) {
            hNew[c] = History(nb, c);
            hOld[c] = History(ob, c);
        }
        cross.Fade(
            buffers, count, [&](int c, double x) { return Biquad::Tick(cNew, hNew[c], x); },
            [&](int c, double x) { return Biquad::Tick(cOld, hOld[c], x); });
        for (int c = 0; c < N; ++c) {
            StoreHistory(nb, c, hNew[c]);
            StoreHistory(ob, c, hOld[c]);
        }
    } else {
        // Only the current bank runs here. The other one's history goes stale, which does no harm
        // because Update clears it before that bank is used again.
        const int b = cross.curBank;
        const BiquadCoefficients k = Coefficients(b);
        BiquadHistory h[N];
        for (int c = 0; c < N; ++c)
            h[c] = History(b, c);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < N; ++c)
                buffers[c][i] = Biquad::Tick(k, h[c], buffers[c][i]);
        for (int c = 0; c < N; ++c)
            StoreHistory(b, c, h[c]);
    }

    bypass.process(buffers, count);
}

void Filter::process(double* buffer, int count)
{
    double* const buffers[1] = {buffer};
    Run(buffers, count);
}

void Filter::process(double* left, double* right, int count)
{
    double* const buffers[2] = {left, right};
    Run(buffers, count);
}
