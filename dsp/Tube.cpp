#include "dsp/Tube.h"

#include <cmath>

namespace {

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
    c.C = c.L * c.L;
    c.D = 2.0 * c.L + 1.0;
    c.E = c.H * c.H;
    c.F = 1.0 - 2.0 * c.H;
    c.G = 0.0;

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

inline double curve(double u, double L, double H, double C, double D, double E, double F, double G)
{
    if (u < L)
        return (u + C) / (D - u);
    if (u > H)
        return (u - E) / (u + F);
    return u + G;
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
    SetFs(44100.0);
    Update();
    xfade.curBank = 1;
    xfade.otherBank = 0;
    Update();
}

void Tube::SetParameter(int index, double value)
{
    TubeParameters& p = params;
    switch (index) {
    case kEnabled:
        p.enabled = value >= 0.5;
        bypass.SetState(p.enabled ? 1.0 : 0.0);
        return;
    case kGain:
        if (value == p.gain)
            return;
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
    const TubeParameters& p = params;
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
    fbAmount[b] = g == 0.0 ? 0.0 : 1.0 / (lin * g) - 1.0 / g;

    const double pi = std::acos(-1.0);
    const double T = 1.0 / fs;
    const double tau = 1.0 / (2.0 * pi * p.feedbackFreq);
    const double h = T / (2.0 * tau);
    lpPole[b] = (1.0 - h) * (1.0 / (1.0 + h));
    lpGain[b] = h * (1.0 / (1.0 + h));

    const double q = g * fbAmount[b];
    const double blp = lpGain[b];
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
    sPrev[b] = 0.0;
    s[b] = 0.0;
    yPrev[b] = 0.0;
    y[b] = 0.0;
}

double Tube::Function(double x) const
{
    const Curve c = makeCurve(params.knee, params.asymmetry, params.bias);
    const double yc = curve(params.gain * x, c.L, c.H, c.C, c.D, c.E, c.F, c.G);
    return params.invert ? params.bias - yc : yc - params.bias;
}

// One sample through bank b, deciding feedback and sign per sample: only the
// crossfade runs this, where the two banks may differ in both.
double Tube::through(int b, double x)
{
    if (!bankFeedback[b]) {
        const double yc = curve(bankGain[b] * x, kneeLo[b], kneeHi[b], lowC[b], lowD[b], highE[b],
                                highF[b], midOffset[b]);
        return bankInvert[b] ? bankBias[b] - yc : yc - bankBias[b];
    }
    sPrev[b] = s[b];
    yPrev[b] = y[b];
    const double P = lpPole[b] * sPrev[b] + lpGain[b] * yPrev[b];
    const double e = x * selSlope[b];
    const double vLo = e + selLo[b];
    const double vHi = e + selHi[b];
    double sn;
    if (P + loopLo[b] > vLo) {
        const double beta = (P * betaP[b] + x * betaX[b]) + betaLo[b];
        const double disc = (((P * discPX[b]) * x + P * discLoP[b]) + x * discLoX[b]) + discLo0[b] + beta * beta;
        sn = (std::sqrt(disc) - beta) * rootLo[b];
    } else if (vHi > P + loopHi[b]) {
        const double beta = (P * betaP[b] + x * betaX[b]) + betaHi[b];
        const double disc = (((P * discPX[b]) * x + P * discHiP[b]) + x * discHiX[b]) + discHi0[b] + beta * beta;
        sn = (beta + std::sqrt(disc)) * rootHi[b];
    } else {
        sn = (P * linP[b] + x * linX[b]) + lin0[b];
    }
    s[b] = sn;
    const double u = (x - fbAmount[b] * sn) * bankGain[b];
    const double yn = curve(u, kneeLo[b], kneeHi[b], lowC[b], lowD[b], highE[b], highF[b], midOffset[b]) - bankBias[b];
    y[b] = yn;
    return bankInvert[b] ? -yn : yn;
}

// The same arithmetic as `through` with the bank held in locals, so nothing is
// reloaded per sample because the buffer might alias the bank.
template <bool Feedback, bool Invert>
void Tube::runSteady(double* buffer, int count, int b)
{
    const double L = kneeLo[b], H = kneeHi[b], C = lowC[b], D = lowD[b], E = highE[b], F = highF[b],
                 G = midOffset[b];
    const double gain = bankGain[b], bias = bankBias[b];
    if (!Feedback) {
        for (int i = 0; i < count; ++i) {
            const double yc = curve(gain * buffer[i], L, H, C, D, E, F, G);
            buffer[i] = Invert ? bias - yc : yc - bias;
        }
        return;
    }
    const double fb = fbAmount[b];
    const double pole = lpPole[b], lpg = lpGain[b];
    const double slope = selSlope[b], sLo = selLo[b], sHi = selHi[b];
    const double lLo = loopLo[b], lHi = loopHi[b];
    const double rLo = rootLo[b], rHi = rootHi[b];
    const double bP = betaP[b], bX = betaX[b], bLo = betaLo[b], bHi = betaHi[b];
    const double dPX = discPX[b], dLoP = discLoP[b], dLoX = discLoX[b], dLo0 = discLo0[b];
    const double dHiP = discHiP[b], dHiX = discHiX[b], dHi0 = discHi0[b];
    const double lP = linP[b], lX = linX[b], l0 = lin0[b];
    double sp = sPrev[b], sc = s[b], yp = yPrev[b], yc = y[b];
    for (int i = 0; i < count; ++i) {
        const double x = buffer[i];
        sp = sc;
        yp = yc;
        const double P = pole * sp + lpg * yp;
        const double e = x * slope;
        const double vLo = e + sLo;
        const double vHi = e + sHi;
        if (P + lLo > vLo) {
            const double beta = (P * bP + x * bX) + bLo;
            const double disc = (((P * dPX) * x + P * dLoP) + x * dLoX) + dLo0 + beta * beta;
            sc = (std::sqrt(disc) - beta) * rLo;
        } else if (vHi > P + lHi) {
            const double beta = (P * bP + x * bX) + bHi;
            const double disc = (((P * dPX) * x + P * dHiP) + x * dHiX) + dHi0 + beta * beta;
            sc = (beta + std::sqrt(disc)) * rHi;
        } else {
            sc = (P * lP + x * lX) + l0;
        }
        const double u = (x - fb * sc) * gain;
        yc = curve(u, L, H, C, D, E, F, G) - bias;
        buffer[i] = Invert ? -yc : yc;
    }
    sPrev[b] = sp;
    s[b] = sc;
    yPrev[b] = yp;
    y[b] = yc;
}

void Tube::process(double* buffer, int count)
{
    if (!bypass.active)
        return;
    bypass.senddry(buffer, count);
    if (xfade.Begin())
        Update();
    if (xfade.fading) {
        xfade.Fade(buffer, count, [this](int b, double x) { return through(b, x); });
    } else {
        const int b = xfade.curBank;
        if (bankFeedback[b]) {
            if (bankInvert[b])
                runSteady<true, true>(buffer, count, b);
            else
                runSteady<true, false>(buffer, count, b);
        } else {
            if (bankInvert[b])
                runSteady<false, true>(buffer, count, b);
            else
                runSteady<false, false>(buffer, count, b);
        }
    }
    bypass.process(buffer, count);
}
