#pragma once

#include "dsp/Filter.h"
#include "dsp/GainControl.h"
#include "dsp/GraphicEQ7.h"
#include "dsp/LWTCabinet.h"
#include "dsp/ParameterIndex.h"
#include "dsp/SoftBypass.h"
#include "dsp/Tube.h"
#include "dsp/WhiteNoise.h"

struct LWTParameters {
    bool masterEnable;
    double gain;
    bool boost;
    double bass;
    double mids;
    double midFreq;
    double treble;
    bool bright;
    bool deep;
    double drive;
    double limiter;
    bool eqEnable;
    double eqBand[kNumEqBands];
    double eqOutput;
    int cabinetSelect;
};

// The whole amp: every block by value in processing order, the preamp tube
// oversampled 4, 2 or 1 times between a polyphase up-sampler and a decimator,
// and the clip indicator. Settings arrive in engineering units (dB, Hz,
// switch values, the cabinet selector).
//
// SetParameter and GetParameter may be called from another thread than
// process; SetFs must not run during process.
class LWT {
public:
    static constexpr int kTaps = 64;
    // The linear-phase low-pass shared by the up-sampler and the decimator.
    static const double us_filter[kTaps];

    LWT();
    ~LWT();
    LWT(const LWT&) = delete;
    LWT& operator=(const LWT&) = delete;

    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const LWTParameters& p);
    LWTParameters GetParameters() const { return params; }
    void SetFs(double rate);

    // In place; the caller passes count >= 0.
    void process(double* buffer, int count);

    // The stages of process that have no block of their own, exposed so
    // that they can be driven directly.
    // x: count samples; out: count * factor samples.
    void UpSample(const double* x, int count, double* out);
    // z: count * factor samples; y: count samples.
    void Decimate(const double* z, int count, double* y);
    void DetectClip(const double* y, int count);

    LWTParameters params;
    double fs;
    double* upBuf;
    // The last 64 samples that entered the up-sampler and the decimator,
    // oldest first. Kept in time order rather than as rings so that the
    // filters read one contiguous window per sample; they are refreshed once
    // per block.
    double upHist[kTaps];
    double downHist[kTaps];
    int factor;
    int upBufLength;
    int upBufCapacity;
    double factorGain;

    SoftBypass master;
    WhiteNoise noise;
    GainControl gainControl;
    Tube preamp;
    Filter bassFilter;
    Filter midsFilter;
    Filter trebleFilter;
    Tube power;
    GraphicEQ7 eq;
    LWTCabinet cabinet;
    Filter deepFilter;
    Filter brightFilter1;
    Filter brightFilter2;

    bool clipLed;
    double clipTimer;
    double invFs;

private:
    bool ResizeUpBuf(int n);
};
