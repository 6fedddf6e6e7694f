#pragma once

// The tube stage's static transfer curve as a coefficient bank holds it: the
// straight part u + G between the knee points L and H, the arc (u + C) / (D - u)
// below L and (u - E) / (u + F) above H; and the stage without its feedback
// loop around the curve: the gain before it, the bias taken off after it and
// the output's sign. Tube runs it, and so do the kernels that run it between
// two chains of filters.
struct TubeCurve {
    double gain, bias, kneeLo, kneeHi, lowC, lowD, highE, highF, midOffset;

    // A value exactly at a knee point takes the straight part.
    inline __attribute__((always_inline)) double Shape(double u) const
    {
        if (u < kneeLo)
            return (u + lowC) / (lowD - u);
        if (u > kneeHi)
            return (u - highE) / (u + highF);
        return u + midOffset;
    }

    // One sample through the stage without feedback.
    inline __attribute__((always_inline)) double Tick(double x, bool invert) const
    {
        const double y = Shape(gain * x);
        return invert ? bias - y : y - bias;
    }
};
