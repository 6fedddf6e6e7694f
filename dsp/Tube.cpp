/*
 * Shapes a block sample by sample through one of two coefficient banks, or through both while they
 * crossfade. A changed setting is stored and flagged; the next active process takes up the flag,
 * and Update turns the settings into the current bank's curve, filter and solver constants. The
 * on/off switch goes to the bypass instead and touches no bank. For a block, a bank is copied into
 * locals, run through Tick, and only its loop state is written back. The bypass must see the
 * buffer before the stage changes it and again afterwards.
 */
#include "dsp/Tube.h"

#include <cmath>

namespace {

// L and H are the knees on the input axis. Below L the curve is (C + u) / (D - u), above H it is
// (u - E) / (u + F), and between them u + G.
struct Curve {
    double L, H, C, D, E, F, G;
};

// Knee points and arcs, shifted so that f(0) = 0 and then so that f(0) = bias.
Curve makeCurve(double k, double a, double b)
{
    Curve c;
    const double centre = (1.0 - k) * a;
    c.L = centre - k;
    c.H = centre + k;
    // These constants join arc and line without a corner: at u = L the low arc gives L(L + 1) / (L
    // + 1) = L with slope 1, and the high arc does the same at H.
    c.C = c.L * c.L;
    c.D = 2.0 * c.L + 1.0;
    c.E = c.H * c.H;
    c.F = 1.0 - 2.0 * c.H;
    c.G = 0.0;

    // Zero input would fall on the low arc, which crosses zero at -C, so the whole curve moves
    // right by C. With k = 0.2 and a = 1, L is 0.6 and C is 0.36; L becomes 0.96 and G -0.36, and
    // the knee still gives 0.6.
    if (c.L > 0.0) {
        const double z = c.C;
        c.L += z;
        c.H += z;
        c.D += z;
        c.E += z;
        c.F -= z;
        c.C = 0.0;
        c.G = -z;
    } else if (c.H < 0.0) {
        // The mirrored case: the high arc crosses zero at E, which is negative here.
        const double z = c.E;
        c.L -= z;
        c.H -= z;
        c.C += z;
        c.D -= z;
        c.F += z;
        c.E = 0.0;
        c.G = z;
    }

    double t;
    // Finds the input t at which the curve yields b, by inverting the piece that b falls on; G + L
    // and G + H are the outputs at the knees. The bias setter admits only values strictly between
    // -1 and 1, which keeps both divisors above zero.
    if (c.G + c.L > b)
        t = (b * c.D - c.C) / (b + 1.0);
    else if (b > c.G + c.H)
        t = (b * c.F + c.E) / (1.0 - b);
    else
        t = b - c.G;
    c.G += t;
    c.L -= t;
    c.H -= t;
    c.C += t;
    c.D -= t;
    c.E -= t;
    c.F += t;
    return c;
}

} // namespace

Tube::Tube()
    : fs(0.0), xfade(1.05, 0.02)
{
    params.enabled = true;
    params.gain = 50.0;
    params.invert = true;
    params.knee = 0.9;
    params.asymmetry = 0.0;
    params.bias = 0.0;
    params.feedback = true;
    params.feedbackLevel = -6.0;
    params.feedbackFreq = 1000.0;
    // The rate has to be set before Update, which divides by it. Starting fs at 0 keeps this call
    // from being dismissed as an unchanged rate.
    SetFs(44100.0);
    Update();
    xfade.curBank = 1;
    // Fills bank 1 as well, the one that runs first.
    xfade.otherBank = 0;
    Update();
}

void Tube::SetParameter(int index, double value)
{
    Settings& p = params;
    switch (index) {
    case kEnabled:
        p.enabled = value >= 0.5;
        bypass.SetState(p.enabled ? 1.0 : 0.0);
        return;
    case kGain:
        if (value == p.gain)
            return;
        // A positive gain leaves inversion as it was, so going from -2 to 2 does not switch it
        // off.
        if (value < 0.0) {
            p.gain = -value;
            p.invert = true;
        } else {
            p.gain = value;
        }
        break;
    case kInvert:
        if (value < 0.5 && p.invert)
            p.invert = false;
        else if (value >= 0.5 && !p.invert)
            p.invert = true;
        else
            return;
        break;
    case kKnee:
        // The negated range test also turns away NaN, which fails every comparison.
        if (!(value >= 0.0 && value <= 1.0) || value == p.knee)
            return;
        p.knee = value;
        break;
    case kAsymmetry:
        if (!(value >= -1.0 && value <= 1.0) || value == p.asymmetry)
            return;
        p.asymmetry = value;
        break;
    case kBias:
        if (!(value > -1.0 && value < 1.0) || value == p.bias)
            return;
        p.bias = value;
        break;
    case kFeedback:
        if (value < 0.5 && p.feedback)
            p.feedback = false;
        else if (value >= 0.5 && !p.feedback)
            p.feedback = true;
        else
            return;
        break;
    case kFeedbackLevel:
        if (!(value < 0.0) || value == p.feedbackLevel)
            return;
        p.feedbackLevel = value;
        break;
    case kFeedbackFreq:
        if (!(value > 0.0 && value < 0.5 * fs) || value == p.feedbackFreq)
            return;
        p.feedbackFreq = value;
        break;
    case kGainDb: {
        const double g = std::pow(10.0, 0.05 * value);
        if (g == p.gain)
            return;
        p.gain = g;
        break;
    }
    default:
        return;
    }
    // Raised after the setting is stored, so that the block which takes up the flag reads the new
    // value.
    xfade.Raise();
}

double Tube::GetParameter(int index) const
{
    switch (index) {
    case kEnabled: return params.enabled ? 1.0 : 0.0;
    case kGain: return params.gain;
    case kInvert: return params.invert ? 1.0 : 0.0;
    case kKnee: return params.knee;
    case kAsymmetry: return params.asymmetry;
    case kBias: return params.bias;
    case kFeedback: return params.feedback ? 1.0 : 0.0;
    case kFeedbackLevel: return params.feedbackLevel;
    case kFeedbackFreq: return params.feedbackFreq;
    case kGainDb: return 20.0 * std::log10(params.gain);
    default: return 0.0;
    }
}

void Tube::SetParameters(const TubeParameters& p)
{
    // Gain goes before inversion because a negative gain switches inversion on; the inversion
    // field then has the last word. A field that its setter rejects keeps its old value while the
    // others still apply.
    SetParameter(kEnabled, p.enabled ? 1.0 : 0.0);
    SetParameter(kGain, p.gain);
    SetParameter(kInvert, p.invert ? 1.0 : 0.0);
    SetParameter(kKnee, p.knee);
    SetParameter(kAsymmetry, p.asymmetry);
    SetParameter(kBias, p.bias);
    SetParameter(kFeedback, p.feedback ? 1.0 : 0.0);
    SetParameter(kFeedbackLevel, p.feedbackLevel);
    SetParameter(kFeedbackFreq, p.feedbackFreq);
}

TubeParameters Tube::GetParameters() const
{
    const Settings& p = params;
    return {p.enabled, p.gain, p.invert, p.knee, p.asymmetry, p.bias, p.feedback, p.feedbackLevel, p.feedbackFreq};
}

void Tube::SetFs(double newFs)
{
    if (newFs <= 0.0 || newFs == fs)
        return;
    fs = newFs;
    if (params.feedbackFreq >= 0.5 * newFs)
        params.feedbackFreq = 0.499 * newFs;
    bypass.SetFs(newFs);
    xfade.SetFs(newFs);
}

void Tube::Update()
{
    const int b = xfade.curBank;
    const Settings& p = params;
    const Curve c = makeCurve(p.knee, p.asymmetry, p.bias);
    kneeLo[b] = c.L;
    kneeHi[b] = c.H;
    lowC[b] = c.C;
    lowD[b] = c.D;
    highE[b] = c.E;
    highF[b] = c.F;
    midOffset[b] = c.G;

    const double g = p.gain;
    const double bias = p.bias;
    const double lin = std::pow(10.0, p.feedbackLevel / 20.0);
    // On the straight part the closed loop has a gain of g / (1 + g * fbAmount) = g * lin at low
    // frequencies. With g = 50 and -6 dB, lin is 0.501 and fbAmount 0.0199, giving about 25.
    fbAmount[b] = g == 0.0 ? 0.0 : 1.0 / (lin * g) - 1.0 / g;

    const double pi = std::acos(-1.0);
    const double T = 1.0 / fs;
    const double tau = 1.0 / (2.0 * pi * p.feedbackFreq);
    // Trapezoidal form of the one-pole low-pass. lpPole + 2 * lpGain is 1, so a constant passes
    // unchanged; 1000 Hz at 44100 Hz gives about 0.867 and 0.0665.
    const double h = T / (2.0 * tau);
    lpPole[b] = (1.0 - h) * (1.0 / (1.0 + h));
    lpGain[b] = h * (1.0 / (1.0 + h));

    const double q = g * fbAmount[b];
    const double blp = lpGain[b];
    // q is the loop gain on the straight part and a divisor below; it is 0 when the gain is 0.
    if (q != 0.0) {
        selSlope[b] = g * (1.0 / q);
        selLo[b] = -(1.0 / q) * c.L;
        selHi[b] = -(1.0 / q) * c.H;
        loopLo[b] = (c.L + c.G - bias) * blp;
        loopHi[b] = (c.H + c.G - bias) * blp;
        rootLo[b] = 1.0 / (2.0 * q);
        rootHi[b] = -1.0 / (2.0 * q);
        betaP[b] = -g * fbAmount[b];
        betaX[b] = -g;
        betaLo[b] = q * blp * (bias + 1.0) + c.D;
        betaHi[b] = q * blp * (bias - 1.0) - c.F;
        discPX[b] = -4.0 * q * g;
        discLoP[b] = 4.0 * q * c.D;
        discLoX[b] = 4.0 * q * blp * g * (bias + 1.0);
        discLo0[b] = (c.D * bias - c.C) * (-4.0 * q * blp);
        discHiP[b] = -4.0 * q * c.F;
        discHiX[b] = -4.0 * q * blp * g * (1.0 - bias);
        discHi0[b] = 4.0 * q * blp * (c.F * bias + c.E);
    } else {
        // The region tests then always pick the straight part.
        selSlope[b] = 0.0;
        selLo[b] = 1e100;
        selHi[b] = -1e100;
        loopLo[b] = -1e100;
        loopHi[b] = 1e100;
    }
    const double inv = 1.0 / (q * blp + 1.0);
    linP[b] = inv;
    linX[b] = inv * blp * g;
    lin0[b] = inv * blp * (c.G - bias);

    bankInvert[b] = p.invert;
    bankFeedback[b] = p.feedback;
    bankGain[b] = g;
    bankBias[b] = bias;
    // The new coefficients start from rest, not from the state left by the bank's previous use.
    ClearLoopState(b);
}

void Tube::ClearLoopState(int b)
{
    sPrev[b] = 0.0;
    s[b] = 0.0;
    yPrev[b] = 0.0;
    y[b] = 0.0;
}

void Tube::ClearHistories()
{
    ClearLoopState(0);
    ClearLoopState(1);
}

double Tube::Function(double x) const
{
    const Curve c = makeCurve(params.knee, params.asymmetry, params.bias);
    const TubeCurve curve = {params.gain, params.bias, c.L, c.H, c.C, c.D, c.E, c.F, c.G};
    return curve.Tick(x, params.invert);
}

Tube::Bank Tube::LoadBank(int b) const
{
    // Filled by position, so this order must match the member order of Bank.
    return {bankInvert[b], bankFeedback[b], bankGain[b], bankBias[b], fbAmount[b],
            kneeLo[b],     kneeHi[b],       lowC[b],     lowD[b],     highE[b],
            highF[b],      midOffset[b],    lpPole[b],   lpGain[b],   selSlope[b],
            selLo[b],      selHi[b],        loopLo[b],   loopHi[b],   rootLo[b],
            rootHi[b],     betaP[b],        betaX[b],    betaLo[b],   betaHi[b],
            discPX[b],     discLoP[b],      discLoX[b],  discLo0[b],  discHiP[b],
            discHiX[b],    discHi0[b],      linP[b],     linX[b],     lin0[b],
            sPrev[b],      s[b],            yPrev[b],    y[b]};
}

TubeCurve Tube::CurveOf(const Bank& k)
{
    return {k.gain, k.bias, k.kneeLo, k.kneeHi, k.lowC, k.lowD, k.highE, k.highF, k.midOffset};
}

bool Tube::SteadyCurve(TubeCurve& curve, bool& invert) const
{
    const int b = xfade.curBank;
    // A waiting change counts too, since the next process would start a fade for it.
    if (!bypass.IsFullyIn() || xfade.fading || xfade.IsPending() || bankFeedback[b])
        return false;
    curve = CurveOf(LoadBank(b));
    invert = bankInvert[b];
    return true;
}

void Tube::StoreLoopState(int b, const Bank& k)
{
    sPrev[b] = k.sPrev;
    s[b] = k.s;
    yPrev[b] = k.yPrev;
    y[b] = k.y;
}

struct Tube::Dynamic {
    static bool feedback(const Bank& k) { return k.feedback; }
    static bool invert(const Bank& k) { return k.invert; }
};

template <bool Feedback, bool Invert>
struct Tube::Fixed {
    static constexpr bool feedback(const Bank&) { return Feedback; }
    static constexpr bool invert(const Bank&) { return Invert; }
};

template <class Path>
inline double Tube::Tick(Bank& k, double x)
{
    if (!Path::feedback(k)) {
        return CurveOf(k).Tick(x, Path::invert(k));
    }
    k.sPrev = k.s;
    k.yPrev = k.y;
    // The part of the filter output already known from the last sample; the new state is P +
    // lpGain * y, where y itself depends on that state.
    const double P = k.lpPole * k.sPrev + k.lpGain * k.yPrev;
    const double e = x * k.selSlope;
    const double vLo = e + k.selLo;
    const double vHi = e + k.selHi;
    double sn;
    // Compares two states at the knee: the one the filter would give and the one that puts the
    // curve's input there. A larger filter state means more feedback, so the input lies below the
    // low knee. The second test mirrors this for the high knee.
    if (P + k.loopLo > vLo) {
        const double beta = (P * k.betaP + x * k.betaX) + k.betaLo;
        const double disc = (((P * k.discPX) * x + P * k.discLoP) + x * k.discLoX) + k.discLo0 + beta * beta;
        // Of the quadratic's two roots the larger one keeps the input on the near side of the low
        // arc's pole; the high arc needs the smaller one.
        sn = (std::sqrt(disc) - beta) * k.rootLo;
    } else if (vHi > P + k.loopHi) {
        const double beta = (P * k.betaP + x * k.betaX) + k.betaHi;
        const double disc = (((P * k.discPX) * x + P * k.discHiP) + x * k.discHiX) + k.discHi0 + beta * beta;
        sn = (beta + std::sqrt(disc)) * k.rootHi;
    } else {
        // With the constructor's settings at 44100 Hz, P = 0 and x = 0.01, sn is about 0.0312, u
        // about 0.469, and 0.0665 * 0.469 gives 0.0312 again.
        sn = (P * k.linP + x * k.linX) + k.lin0;
    }
    k.s = sn;
    const double u = (x - k.fbAmount * sn) * k.gain;
    const double yn = CurveOf(k).Shape(u) - k.bias;
    // Kept before inversion, so the output sign never turns the feedback around.
    k.y = yn;
    return Path::invert(k) ? -yn : yn;
}

template <bool Feedback, bool Invert>
void Tube::RunSteady(double* buffer, int count)
{
    const int b = xfade.curBank;
    Bank k = LoadBank(b);
    for (int i = 0; i < count; ++i)
        buffer[i] = Tick<Fixed<Feedback, Invert>>(k, buffer[i]);
    StoreLoopState(b, k);
}

void Tube::process(double* buffer, int count)
{
    if (!bypass.IsActive())
        return;
    bypass.senddry(buffer, count);
    // A stage that is switched out returns before this point, so a change made meanwhile waits
    // until it is switched in.
    if (xfade.Begin())
        Update();
    if (xfade.fading) {
        // The two banks may differ in feedback and sign, so each sample asks its bank.
        const int nb = xfade.curBank;
        const int ob = xfade.otherBank;
        Bank kNew = LoadBank(nb);
        Bank kOld = LoadBank(ob);
        double* const buffers[1] = {buffer};
        xfade.Fade(
            buffers, count, [&](int, double x) { return Tick<Dynamic>(kNew, x); },
            [&](int, double x) { return Tick<Dynamic>(kOld, x); });
        // Both loops moved on during the fade, and the next block may continue it.
        StoreLoopState(nb, kNew);
        StoreLoopState(ob, kOld);
    } else {
        const int b = xfade.curBank;
        if (bankFeedback[b]) {
            if (bankInvert[b])
                RunSteady<true, true>(buffer, count);
            else
                RunSteady<true, false>(buffer, count);
        } else {
            if (bankInvert[b])
                RunSteady<false, true>(buffer, count);
            else
                RunSteady<false, false>(buffer, count);
        }
    }
    bypass.process(buffer, count);
}
