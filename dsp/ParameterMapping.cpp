/*
 * Computes each conversion from its arguments alone; irange, irangeLog, irangeDb and iposition
 * undo the matching forward formulas.
 */
#include "dsp/ParameterMapping.h"

#include <cmath>

double range(double x, double lo, double hi) { return lo + (hi - lo) * x; }

double limitrange(double x, double lo, double hi)
{
    // Written so that a NaN x fails both comparisons and stays NaN.
    double t = x;
    if (x < 0.0)
        t = 0.0;
    else if (x > 1.0)
        t = 1.0;
    return lo + t * (hi - lo);
}

double irange(double v, double lo, double hi) { return (v - lo) / (hi - lo); }

double fromDb(double d) { return std::pow(10.0, d / 20.0); }

double toDb(double v) { return 20.0 * std::log10(v); }

// Rounds to the nearest of n positions counted from 1: x = 0.5 with n = 3 gives floor(1.5) + 1 =
// 2, and iposition(2, 3) returns 0.5.
int position(double x, int n)
{
    return static_cast<int>(std::floor((n - 1) * x + 0.5) + 1);
}

double iposition(double p, int n) { return (p - 1) / (n - 1); }

// Both bounds must be positive: 100 to 10000 at x = 0.5 gives 1000.
double rangeLog(double x, double lo, double hi)
{
    return std::pow(10.0, std::log10(lo) + (std::log10(hi) - std::log10(lo)) * x);
}

double rangeDb(double x, double lo, double hi) { return std::pow(10.0, (lo + (hi - lo) * x) / 20.0); }

double irangeLog(double v, double lo, double hi)
{
    return (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
}

double irangeDb(double v, double lo, double hi) { return (20.0 * std::log10(v) - lo) / (hi - lo); }
