#pragma once

#include "dsp/BankCrossfade.h"
#include "dsp/Relaxed.h"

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

    // One bank's coefficients: y = b0 x + b1 x1 + b2 x2 + b3 x3 + a1 y1 + a2 y2
    // + a3 y3 (the feedback coefficients stored negated), 0 above the order.
    struct Coefficients {
        double a1, a2, a3, b0, b1, b2, b3;
    };

    GainControl();

    // Setters may run on a host thread while process runs on the audio
    // thread; SetFs must not run during process.
    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const GainControlParameters& p);
    GainControlParameters GetParameters() const { return {params.mode, params.level}; }
    // Rates of 2000 Hz and below are ignored: the 1 kHz match has no meaning there.
    void SetFs(double newFs);
    double GetFs() const { return fs; }

    // The bilinear transform's constant with the warping matched at 1 kHz.
    static double BilinearK(double rate);

    void process(double* buffer, int count);
    // Switches to new coefficients abruptly, with no crossfade and no denormal flush.
    void process_iphone(double* buffer, int count);
    // Every history back to rest, as after construction; settings,
    // coefficients, fades and rate stay. The chain's way out of an overflow.
    void ClearHistories();

    // The coefficients that run outside a fade (during a fade, the new ones).
    Coefficients GetCoefficients() const { return BankCoefficients(xfade.curBank); }
    // A crossfade between the banks is running.
    bool IsFading() const { return xfade.fading; }
    // A change waits for the next process to crossfade to it.
    bool IsPending() const { return xfade.IsPending(); }

private:
    struct History {
        double y1, y2, y3, x1, x2, x3;
    };
    Coefficients BankCoefficients(int b) const { return {a1[b], a2[b], a3[b], b0[b], b1[b], b2[b], b3[b]}; }
    History BankHistory(int b) const { return {y1[b], y2[b], y3[b], x1[b], x2[b], x3[b]}; }
    void StoreHistory(int b, const History& h);

    void Update();
    void ClearHistory(int b);

    // One sample through one bank (direct form I); Flush flushes the output
    // before it becomes history. FirstOrder leaves out the terms of a bank
    // whose higher coefficients are zero, where its histories are finite.
    template <bool Flush, bool FirstOrder>
    static double Tick(const Coefficients& c, History& h, double x);
    template <bool Flush>
    void RunSteady(double* buffer, int count);

    // The settings as the setters store them, read by process; the taper is
    // kept with the level.
    struct Settings {
        Relaxed<int> mode;
        Relaxed<double> level;
    };
    Settings params;
    Relaxed<double> taper;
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
};
