/*
 * Turns a mode and a level into a digital filter of order 1 to 3 and runs it over a buffer in
 * place. The setters only store values and raise a change; the next process call takes that
 * change, and Update then evaluates the mode's polynomials at the taper, applies the bilinear
 * transform and fills bank curBank. While a fade runs, the old and the new bank both filter the
 * same input and the crossfade mixes them; otherwise RunSteady runs one bank alone. Update reads
 * the rate, taper, mode and bank index, so these must be set before it is called.
 */
#include "dsp/GainControl.h"

#include <cmath>
#include <limits>

namespace {

// One mode's analogue prototype: coefficient c of s^m is
// c[m][0] p^2 + c[m][1] p + c[m][2].
struct Prototype {
    // Rows of N and D above the order are zero and bilinear does not read them.
    int order;
    // Numerator of the transfer function, one row per power of s.
    double N[4][3];
    // Denominator, in the same layout.
    double D[4][3];
};

// Indexed by mode. The numerators have no constant term in p, so level 0 gives silence, and their
// s^0 rows are zero, so DC is blocked. In mode 0 at level 0.5, p is 0.25, N[1] is -6.25e10 and
// D[1] about -2.977e11, a gain of about 0.21 at high frequencies.
const Prototype kModes[GainControl::kNumModes] = {
    {1,
     {{0, 0, 0}, {0, -2.5e11, 0}, {0, 0, 0}, {0, 0, 0}},
     {{0, -2.272727272727273e13, -2.272727272727273e13}, {2.5e11, -2.5065e11, -2.5065e11}, {0, 0, 0}, {0, 0, 0}}},
    {2,
     {{0, 0, 0}, {0, 1e21, 0}, {-4.7e17, 4.7e17, 0}, {0, 0, 0}},
     {{0, 2.127659574468085e21, 1e21},
      {-2.128659574468085e21, 2.1309555319148933e21, 1.00177e21},
      {-4.713e17, 4.70689e17, 6.11e14},
      {0, 0, 0}}},
    {2,
     {{0, 0, 0}, {0, 4.7e11, 0}, {0, 0, 0}, {0, 0, 0}},
     {{0, 1e12, 4.7e11}, {-1e12, 1.0015209e12, 4.70611e11}, {-2.209e8, 2.2118717e8, 0}, {0, 0, 0}}},
    {3,
     {{0, 0, 0}, {0, 4.545454545454546e24, 0}, {-1e21, 2.0040909090909093e21, 0}, {-2.209e17, 2.209e17, 0}},
     {{0, 2.0661157024793393e23, 2.0670867768595044e26},
      {-4.590909090909091e21, -4.083345041322314e22, 4.6446191822314055e24},
      {-1.001485431818182e21, 9.901452170454547e20, 1.0167377473636364e21},
      {-2.2090028717e17, 2.2061311717e17, 2.8717e14}}},
    {3,
     {{0, 0, 0}, {0, 5.17e35, 0}, {-5.17e32, 1.22012e33, 0}, {-7.0312e29, 7.0312e29, 0}},
     {{-2.5e37, 9.7e37, 4.559e37},
      {-1.2185e36, 2.00962e36, 9.549037e35},
      {-2.8553125e33, 2.4698253e33, 1.09238528e33},
      {-7.058434e29, 7.0478872e29, 1.05468e27}}},
    {2,
     {{0, 0, 0}, {0, 1.1e21, 0}, {0, 2.4299e17, 0}, {0, 0, 0}},
     {{0, 9.67117988394578e22, 5e22},
      {-2.127659574468085e21, 3.15178916827853e21, 1.629475e21},
      {-4.7e17, 4.70611e17, 2.43305887e17},
      {0, 0, 0}}},
};

// Bilinear transform s = K (1 - z^-1) / (1 + z^-1) of a polynomial in s of the
// given order; out[m] is the coefficient of z^-m.
void bilinear(int order, const double c[4], double K, double out[4])
{
    const double K2 = K * K;
    const double K3 = K2 * K;
    // Taps above the order stay zero; RunSteady recognises a first-order bank by them.
    out[0] = out[1] = out[2] = out[3] = 0.0;
    switch (order) {
    case 3:
        // Each power s^m becomes K^m (1 - z^-1)^m (1 + z^-1)^(3 - m). The common factor (1 +
        // z^-1)^3 cancels between numerator and denominator, which is why both must be transformed
        // with the same order.
        out[0] = c[3] * K3 + c[2] * K2 + c[1] * K + c[0];
        out[1] = -3.0 * c[3] * K3 - c[2] * K2 + c[1] * K + 3.0 * c[0];
        out[2] = 3.0 * c[3] * K3 - c[2] * K2 - c[1] * K + 3.0 * c[0];
        out[3] = -c[3] * K3 + c[2] * K2 - c[1] * K + c[0];
        break;
    case 2:
        out[0] = c[2] * K2 + c[1] * K + c[0];
        out[1] = -2.0 * c[2] * K2 + 2.0 * c[0];
        out[2] = c[2] * K2 - c[1] * K + c[0];
        break;
    default:
        out[0] = c[1] * K + c[0];
        out[1] = c[0] - c[1] * K;
        break;
    }
}

// Adding and subtracting 1e-10 rounds magnitudes below about 6e-27 to exactly +0, so a decaying
// tail cannot linger as denormals in the feedback. This depends on the compiler keeping both
// operations in order.
inline double flush(double v)
{
    return (v + 1e-10) - 1e-10;
}

} // namespace

GainControl::GainControl()
    : xfade(1.05, 0.02)
{
    // Outside the valid range, so that the first level counts as a change and the taper gets its
    // value.
    params.level = -1.0;
    params.mode = -1;
    SetParameters({0, 0.5});
    xfade.fadeStep = 1.0 / (44100.0 * 0.02);
    xfade.curBank = 0;
    xfade.otherBank = 1;
    xfade.fading = false;
    xfade.fadeWeight = 0.0;
    fs = 44100.0;
    xfade.Raise();
    // Fills bank 0, then bank 1 below with the same coefficients, so that neither bank is ever
    // read unset. The rate has to be stored before this.
    Update();
    xfade.curBank = 1;
    xfade.otherBank = 0;
    Update();
}

void GainControl::SetParameter(int index, double value)
{
    if (index == kMode) {
        const double r = std::floor(value + 0.5);
        // Written as a negation so that NaN is refused too. After rounding, 5.4 gives mode 5,
        // while 5.5 gives 6 and is ignored.
        if (!(r >= 0.0 && r < kNumModes))
            return;
        // A repeat of the current mode still recomputes, from cleared histories.
        params.mode = static_cast<int>(r);
        xfade.Raise();
    } else if (index == kLevel) {
        // Levels out of range and NaN are ignored, not clamped; a repeated level starts no new
        // fade.
        if (!(value >= 0.0 && value <= 1.0) || value == params.level)
            return;
        params.level = value;
        taper = value * value;
        // Raised after the stores: raised first, the change could be taken by process while the
        // old level still stands.
        xfade.Raise();
    }
}

double GainControl::GetParameter(int index) const
{
    if (index == kMode)
        return static_cast<double>(params.mode);
    if (index == kLevel)
        return params.level;
    return 0.0;
}

// Each field is checked on its own, so a refused one keeps its old value while the other still
// applies.
void GainControl::SetParameters(const GainControlParameters& p)
{
    SetParameter(kMode, p.mode);
    SetParameter(kLevel, p.level);
}

void GainControl::SetFs(double newFs)
{
    if (newFs == fs || !(newFs > 2000.0))
        return;
    fs = newFs;
    xfade.SetFs(newFs);
}

// Chosen so that s = j 2 pi 1000 falls exactly on 1 kHz in the digital filter. At 44100 Hz the
// result is about 88050, a little under 2 * rate; towards 2000 Hz the tangent grows without bound
// and K falls to zero.
double GainControl::BilinearK(double rate)
{
    const double pi = std::acos(-1.0);
    return 2.0 * pi * 1000.0 / std::tan(pi * 1000.0 / rate);
}

void GainControl::Update()
{
    const int b = xfade.curBank;
    const Prototype& m = kModes[params.mode];
    // Read once, so that numerator and denominator use the same taper even if a setter stores a
    // new one meanwhile.
    const double p = taper;
    const double p2 = p * p;
    double N[4], D[4];
    for (int i = 0; i < 4; ++i) {
        N[i] = m.N[i][0] * p2 + m.N[i][1] * p + m.N[i][2];
        D[i] = m.D[i][0] * p2 + m.D[i][1] * p + m.D[i][2];
    }
    const double K = BilinearK(fs);
    double A[4], B[4];
    bilinear(m.order, D, K, A);
    bilinear(m.order, N, K, B);

    // Dividing by -A[0] normalises and negates the feedback in one step, so that Tick only adds.
    // Mode 0 at level 0.5 and 44100 Hz gives a1 about 0.9978, b0 about 0.2097 and b1 = -b0.
    a1[b] = flush(A[1] / -A[0]);
    a2[b] = flush(A[2] / -A[0]);
    a3[b] = flush(A[3] / -A[0]);
    b0[b] = flush(B[0] / A[0]);
    b1[b] = flush(B[1] / A[0]);
    b2[b] = flush(B[2] / A[0]);
    b3[b] = flush(B[3] / A[0]);
    ClearHistory(b);
}

void GainControl::ClearHistory(int b)
{
    y1[b] = y2[b] = y3[b] = 0.0;
    x1[b] = x2[b] = x3[b] = 0.0;
}

// Both banks, because during a fade the old one is still heard and feeds on its own histories.
void GainControl::ClearHistories()
{
    ClearHistory(0);
    ClearHistory(1);
}

void GainControl::StoreHistory(int b, const History& h)
{
    y1[b] = h.y1;
    y2[b] = h.y2;
    y3[b] = h.y3;
    x1[b] = h.x1;
    x2[b] = h.x2;
    x3[b] = h.x3;
}

template <bool Flush, bool FirstOrder>
inline double GainControl::Tick(const Coefficients& c, History& h, double x)
{
    // Of first order, the terms of the second and third order are zero
    // coefficients times histories; while those are finite, the terms are
    // signed zeros, and leaving them out of the sum changes at most the sign
    // of a zero, which the flush turns into +0 either way.
    static_assert(Flush || !FirstOrder, "the sign of a zero sum is only settled by the flush");
    double y = FirstOrder
                   ? c.a1 * h.y1 + c.b0 * x + c.b1 * h.x1
                   : c.a1 * h.y1 + c.a2 * h.y2 + c.a3 * h.y3 + c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2 + c.b3 * h.x3;
    if (Flush)
        y = flush(y);
    // The oldest value is overwritten first; in the other order one sample would spread through
    // all three places.
    h.y3 = h.y2;
    h.y2 = h.y1;
    h.y1 = y;
    h.x3 = h.x2;
    h.x2 = h.x1;
    h.x1 = x;
    return y;
}

namespace {

inline bool isFinite(double v)
{
    // NaN fails the comparison and infinity exceeds the maximum, so both give false.
    return std::fabs(v) <= std::numeric_limits<double>::max();
}

} // namespace

template <bool Flush>
void GainControl::RunSteady(double* buffer, int count)
{
    const int b = xfade.curBank;
    const Coefficients c = BankCoefficients(b);
    History h = BankHistory(b);
    int i = 0;
    // The shorter sum of a first-order bank holds while every history it
    // leaves out is finite. A value that is not finite, in or out, becomes
    // such a history two samples on: from the sample after it the full sum
    // runs, the state being the same either way until then.
    const bool firstOrder = Flush && c.a2 == 0.0 && c.a3 == 0.0 && c.b2 == 0.0 && c.b3 == 0.0;
    if (firstOrder && isFinite(h.y1) && isFinite(h.y2) && isFinite(h.y3) && isFinite(h.x1) && isFinite(h.x2) &&
        isFinite(h.x3)) {
        while (i < count) {
            const double x = buffer[i];
            const double y = Tick<true, true>(c, h, x);
            buffer[i++] = y;
            // The index has already moved on, so the full sum below starts at the sample after
            // this one.
            if (!(isFinite(x) && isFinite(y)))
                break;
        }
    }
    // Takes the rest of the buffer, or all of it when the short loop did not run.
    for (; i < count; ++i)
        buffer[i] = Tick<Flush, false>(c, h, buffer[i]);
    StoreHistory(b, h);
}

void GainControl::process(double* buffer, int count)
{
    if (xfade.Begin())
        Update();
    if (!xfade.fading) {
        RunSteady<true>(buffer, count);
        return;
    }
    // Kept in locals so that the histories go back to the banks they were read from.
    const int nb = xfade.curBank;
    const int ob = xfade.otherBank;
    const Coefficients cNew = BankCoefficients(nb);
    const Coefficients cOld = BankCoefficients(ob);
    History hNew = BankHistory(nb);
    History hOld = BankHistory(ob);
    double* const buffers[1] = {buffer};
    xfade.Fade(
        buffers, count, [&](int, double x) { return Tick<true, false>(cNew, hNew, x); },
        [&](int, double x) { return Tick<true, false>(cOld, hOld, x); });
    // Both are stored because a fade can outlast the buffer and go on in the next call.
    StoreHistory(nb, hNew);
    StoreHistory(ob, hOld);
}

void GainControl::process_iphone(double* buffer, int count)
{
    if (xfade.TakeChange()) {
        // Swaps the banks by hand: from 1 and 0 to 0 and 1. Update then clears the new bank's
        // histories, so its response starts from rest within this call.
        xfade.curBank = xfade.otherBank;
        xfade.otherBank = 1 - xfade.curBank;
        Update();
    }
    RunSteady<false>(buffer, count);
}
