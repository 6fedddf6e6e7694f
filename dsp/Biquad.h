#pragma once

// One second-order section, direct form I, as Filter runs each of its banks:
// y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2 (the feedback coefficients stored
// negated). Sample is a double, or a vector of doubles that runs one section
// per lane (Kernels), each lane doing exactly the scalar operations.
template <class Sample>
struct BiquadCoefficientsOf {
    Sample a1, a2, b0, b1, b2;
};

template <class Sample>
struct BiquadHistoryOf {
    Sample x1, x2, y1, y2;
};

typedef BiquadCoefficientsOf<double> BiquadCoefficients;
typedef BiquadHistoryOf<double> BiquadHistory;

struct Biquad {
    // One sample through the section, flushing the output (+1e-10 -1e-10,
    // which turns denormal and other tiny values into 0) before it becomes
    // history. The only place of this arithmetic. Always inlined, so that a
    // vector caller compiled for a wider instruction set gets it in its own.
    template <class Sample>
    static inline __attribute__((always_inline)) Sample Tick(const BiquadCoefficientsOf<Sample>& c,
                                                              BiquadHistoryOf<Sample>& h, Sample x)
    {
        Sample y = c.a1 * h.y1 + c.a2 * h.y2 + c.b0 * x + c.b1 * h.x1 + c.b2 * h.x2;
        y = (y + 1e-10) - 1e-10;
        h.y2 = h.y1;
        h.y1 = y;
        h.x2 = h.x1;
        h.x1 = x;
        return y;
    }
};
