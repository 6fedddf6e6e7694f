#pragma once

// The six sample-rate classes that the chain's oversampling and the cabinet's
// responses share. Each bound lies midway between two neighbouring nominal
// rates, and a rate on a bound belongs to the class above it.
struct RateClass {
    double lowerBound;  // Hz; the lowest class has none
    double nominalRate; // Hz
    int factor;         // oversampling of the preamp
    double preampRate;  // Hz: the nominal oversampled rate the preamp is told
};

constexpr int kRateClasses = 6;

inline constexpr RateClass kRateClassTable[kRateClasses] = {
    {0.0, 44100.0, 4, 176400.0},      {46050.0, 48000.0, 4, 192000.0},  {68100.0, 88200.0, 2, 176400.0},
    {92100.0, 96000.0, 2, 192000.0},  {136200.0, 176400.0, 1, 176400.0}, {184200.0, 192000.0, 1, 192000.0},
};

// The class of a positive rate, from the lowest bound up.
constexpr int rateClassOf(double fs)
{
    int c = 0;
    while (c + 1 < kRateClasses && fs >= kRateClassTable[c + 1].lowerBound)
        ++c;
    return c;
}
