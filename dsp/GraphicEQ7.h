#pragma once

#include "dsp/Filter.h"
#include "dsp/Relaxed.h"
#include "dsp/SoftBypass.h"

// The equaliser's value record, in the order of the block's settings.
struct GraphicEQ7Parameters {
    bool enabled;
    double bandGain[7]; // dB, lowest band first
    double extraFreq;   // Hz
    double extraQ;
    double extraGain;  // dB
    double outputGain; // dB
    int mode;          // band-centre set, 0..2
};

// Seven octave-spaced peaking bands, one free peaking filter and an output gain,
// each stage a Filter with its own coefficient crossfade. A right-channel twin
// of every stage receives the same settings for the two-buffer process.
class GraphicEQ7 {
public:
    enum Index {
        kEnabled = 0,
        kMode = 1,
        kBandGain0 = 2, // ..8
        kExtraFreq = 9,
        kExtraQ = 10,
        kExtraGain = 11,
        kOutputGain = 12,
        kNumParameters
    };
    static constexpr int kBands = 7;
    static constexpr int kStages = 9;
    static constexpr int kExtraStage = 7;
    static constexpr int kOutputStage = 8;
    static const double kCentres[3][kBands];

    GraphicEQ7();

    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const GraphicEQ7Parameters& p);
    GraphicEQ7Parameters GetParameters() const;
    void SetFs(double newFs);

    double GetFs() const { return fs; }

    void process(double* buffer, int count);
    void process(double* left, double* right, int count);
    // Every stage's histories back to rest, as after construction; settings,
    // coefficients, fades and rate stay. The chain's way out of an overflow.
    void ClearHistories();

    // The two filters of a stage: the one of the mono or left buffer, and the
    // one of the right buffer.
    Filter& Left(int stage) { return filters[2 * stage]; }
    Filter& Right(int stage) { return filters[2 * stage + 1]; }
    const Filter& Left(int stage) const { return filters[2 * stage]; }
    const Filter& Right(int stage) const { return filters[2 * stage + 1]; }
    const SoftBypass& GetBypass() const { return bypass; }
    // After its stages ran count samples inside a longer loop, fully
    // switched in: the dry copy's storage as process would have kept it.
    void EndSteady(int count) { bypass.KeepDryFor(count); }

private:
    SoftBypass bypass;
    // The values last accepted, as GetParameter reads them back; setters may
    // run on several host threads.
    Relaxed<bool> enabled;
    Relaxed<double> bandGain[kBands];
    Relaxed<double> extraFreq;
    Relaxed<double> extraQ;
    Relaxed<double> extraGain;
    Relaxed<double> outputGain;
    Relaxed<int> mode;
    // Stage 0 left, stage 0 right, stage 1 left, ..., stage 8 right.
    Filter filters[2 * kStages];
    double fs;

    // Gives one Filter setting to both channels' filters of a stage.
    void SetStage(int stage, int filterIndex, double value);
};
