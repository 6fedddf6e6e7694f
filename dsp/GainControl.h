#pragma once

#include "dsp/BankCrossfade.h"

struct GainControlParameters {
    int mode;
    double level;
};

// A level control with the circuit around it: a filter of order 1 to 3 whose
// whole response follows the control. Each of the six modes is an analogue
// prototype with coefficients polynomial in the taper p = level^2, brought to
// the digital domain by a bilinear transform matched at 1 kHz. Always runs;
// there is no on/off. Every array of two holds one value per coefficient bank.
class GainControl {
public:
    enum Index { kMode = 0, kLevel, kNumParameters };
    static constexpr int kNumModes = 6;

    GainControl();

    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const GainControlParameters& p);
    GainControlParameters GetParameters() const { return params; }
    // Rates of 2000 Hz and below are ignored: the 1 kHz match has no meaning there.
    void SetFs(double newFs);

    // The bilinear transform's constant with the warping matched at 1 kHz.
    static double BilinearK(double rate);

    void Update();
    void process(double* buffer, int count);
    // Switches to new coefficients abruptly, with no crossfade and no denormal flush.
    void process_iphone(double* buffer, int count);

    GainControlParameters params;
    double taper;
    double fs;

    double a1[2];
    double a2[2];
    double a3[2];
    double b0[2];
    double b1[2];
    double b2[2];
    double b3[2];

    double y1[2];
    double y2[2];
    double y3[2];
    double x1[2];
    double x2[2];
    double x3[2];

    // fadeStep, fadeWeight, curBank, otherBank, fading and dirty.
    BankCrossfade xfade;

private:
    double through(int b, double x);
    template <bool Flush>
    void runSteady(double* buffer, int count, int b);
};
