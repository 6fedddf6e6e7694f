#pragma once

// Maps between normalised control values 0..1 and engineering units (linear,
// logarithmic and decibel ranges, switch positions). Nothing clamps except
// limitrange, and no argument is checked: the caller passes sensible ranges.
// The formulas keep their written order of evaluation, which fixes the rounding.

double range(double x, double lo, double hi);
double limitrange(double x, double lo, double hi);
double irange(double v, double lo, double hi);
double fromDb(double d);
double toDb(double v);
int position(double x, int n);
double iposition(double p, int n);
double rangeLog(double x, double lo, double hi);
double rangeDb(double x, double lo, double hi);
double irangeLog(double v, double lo, double hi);
double irangeDb(double v, double lo, double hi);
