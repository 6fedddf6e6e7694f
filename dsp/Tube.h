#pragma once

#include "dsp/BankCrossfade.h"
#include "dsp/Relaxed.h"
#include "dsp/SoftBypass.h"
#include "dsp/TubeCurve.h"

struct TubeParameters {
    bool enabled;
    double gain;
    bool invert;
    double knee;
    double asymmetry;
    double bias;
    bool feedback;
    double feedbackLevel;
    double feedbackFreq;
};

// The nonlinear stage: gain, a static curve (a line of slope 1 between two
// knees, continued by hyperbolic arcs towards -1 and +1), an optional
// delay-free feedback loop through a one-pole low-pass, solved exactly per
// sample, and an optional inversion. Every array of two holds one value per
// coefficient bank; process reads only bank values, never the settings.
class Tube {
public:
    enum Index {
        kEnabled = 0,
        kGain,          // linear; a negative gain also switches inversion on
        kInvert,
        kKnee,
        kAsymmetry,
        kBias,
        kFeedback,
        kFeedbackLevel, // dB
        kFeedbackFreq,  // Hz
        kGainDb,
        kNumParameters
    };

    // One bank's values: its copies of the settings, its curve, the loop's
    // filter and solver constants and the loop state.
    struct Bank {
        bool invert, feedback;
        double gain, bias, fbAmount;
        double kneeLo, kneeHi, lowC, lowD, highE, highF, midOffset;
        double lpPole, lpGain, selSlope, selLo, selHi, loopLo, loopHi, rootLo, rootHi;
        double betaP, betaX, betaLo, betaHi, discPX, discLoP, discLoX, discLo0, discHiP, discHiX, discHi0;
        double linP, linX, lin0;
        // The loop state, the only part that processing changes.
        double sPrev, s, yPrev, y;
    };

    Tube();

    // Setters may run on a host thread while process runs on the audio
    // thread; SetFs must not run during process.
    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const TubeParameters& p);
    TubeParameters GetParameters() const;
    void SetFs(double newFs);
    double GetFs() const { return fs; }

    void process(double* buffer, int count);
    // The feedback loop's state back to rest, as after construction; settings,
    // coefficients, fades and rate stay. The chain's way out of an overflow.
    void ClearHistories();

    // The static curve of the current settings, without feedback or banks.
    double Function(double x) const;

    // What bank 0 or 1 holds, and which of them runs outside a fade (during a
    // fade, the new one).
    Bank GetBank(int b) const { return LoadBank(b); }
    int GetCurrentBank() const { return xfade.curBank; }
    // A crossfade between the banks is running.
    bool IsFading() const { return xfade.fading; }
    // When the next process would run bank curBank alone, without feedback,
    // switched in and with no fade of either kind running or waiting: that
    // bank's curve and sign, so that the stage can run inside a longer loop
    // (it keeps no state without feedback). False otherwise.
    bool SteadyCurve(TubeCurve& curve, bool& invert) const;
    // After count samples so: the dry copy's storage as process would have kept it.
    void EndSteady(int count) { bypass.KeepDryFor(count); }
    // A change waits for the next process to crossfade to it.
    bool IsPending() const { return xfade.IsPending(); }
    const SoftBypass& GetBypass() const { return bypass; }

private:
    // The settings as the setters store them, read by process.
    struct Settings {
        Relaxed<bool> enabled;
        Relaxed<double> gain;
        Relaxed<bool> invert;
        Relaxed<double> knee;
        Relaxed<double> asymmetry;
        Relaxed<double> bias;
        Relaxed<bool> feedback;
        Relaxed<double> feedbackLevel;
        Relaxed<double> feedbackFreq;
    };

    void Update();
    void ClearLoopState(int b);

    Settings params;

    bool bankInvert[2];
    bool bankFeedback[2];
    double bankGain[2];
    double bankBias[2];
    double fbAmount[2];
    double fs;

    double kneeLo[2];
    double kneeHi[2];
    double lowC[2];
    double lowD[2];
    double highE[2];
    double highF[2];
    double midOffset[2];

    double sPrev[2];
    double s[2];
    double yPrev[2];
    double y[2];

    double selSlope[2];
    double selLo[2];
    double selHi[2];
    double lpPole[2];
    double lpGain[2];
    double loopLo[2];
    double loopHi[2];
    double rootLo[2];
    double rootHi[2];
    double betaP[2];
    double betaX[2];
    double betaLo[2];
    double betaHi[2];
    double discPX[2];
    double discLoP[2];
    double discLoX[2];
    double discLo0[2];
    double discHiP[2];
    double discHiX[2];
    double discHi0[2];
    double linP[2];
    double linX[2];
    double lin0[2];

    // fadeStep, fadeWeight, curBank, otherBank, fading and dirty.
    BankCrossfade xfade;
    SoftBypass bypass;

    // A bank is held in locals for a block.
    Bank LoadBank(int b) const;
    static TubeCurve CurveOf(const Bank& k);
    void StoreLoopState(int b, const Bank& k);

    // How one sample decides on feedback and sign: from the bank itself
    // (Dynamic, as a crossfade between banks of either kind needs) or fixed at
    // compile time for a steady block.
    struct Dynamic;
    template <bool Feedback, bool Invert>
    struct Fixed;

    // One sample through one bank.
    template <class Path>
    static double Tick(Bank& k, double x);
    template <bool Feedback, bool Invert>
    void RunSteady(double* buffer, int count);
};
