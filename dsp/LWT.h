#pragma once

#include "dsp/Filter.h"
#include "dsp/GainControl.h"
#include "dsp/GraphicEQ7.h"
#include "dsp/LWTCabinet.h"
#include "dsp/ParameterIndex.h"
#include "dsp/Relaxed.h"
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
// switch values, the cabinet selector), indexed as in ParameterIndex.h.
//
// SetParameter and GetParameter may be called from other threads than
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
    LWTParameters GetParameters() const;
    void SetFs(double rate);
    double GetFs() const { return fs; }
    // The oversampling factor of the preamp, 4, 2 or 1.
    int GetFactor() const { return factor; }
    // The length of the oversampled block: the last block's length times the factor.
    int GetUpBufLength() const { return upBufLength; }

    // In place; the caller passes count >= 0. A sample that is not finite
    // enters as 0. A block whose output is not finite, or too large for a
    // host's float samples, comes out as silence, and every history of the
    // chain starts again from rest: an overflow that extreme settings cause
    // does not outlast them.
    void process(double* buffer, int count);

    // The stages of process that have no block of their own, exposed so
    // that they can be driven directly.
    // x: count samples; out: count * factor samples.
    void UpSample(const double* x, int count, double* out);
    // z: count * factor samples; y: count samples.
    void Decimate(const double* z, int count, double* y);
    void DetectClip(const double* y, int count);
    // The tone stack, the power tube, the clip detection and the equaliser,
    // one after the other; with all of them steady, in one pass, sample for
    // sample the same. Uses the oversampled buffer, so after Decimate.
    void ToneToEqualiser(double* buffer, int count);
    // The cabinet, then the deep and bright filters; with all of them
    // steady, in one pass.
    void CabinetToVoicing(double* buffer, int count);

private:
    // The settings as SetParameter accepted them, laid out as an
    // LWTParameters record; host threads store and read them concurrently.
    struct Settings {
        Relaxed<bool> masterEnable;
        Relaxed<double> gain;
        Relaxed<bool> boost;
        Relaxed<double> bass;
        Relaxed<double> mids;
        Relaxed<double> midFreq;
        Relaxed<double> treble;
        Relaxed<bool> bright;
        Relaxed<bool> deep;
        Relaxed<double> drive;
        Relaxed<double> limiter;
        Relaxed<bool> eqEnable;
        Relaxed<double> eqBand[kNumEqBands];
        Relaxed<double> eqOutput;
        Relaxed<int> cabinetSelect;
    };

    bool ResizeUpBuf(int n);
    // ToneToEqualiser in one pass, when every block is steady (false, and
    // nothing done, when one is not).
    bool SteadyToneToEqualiser(double* buffer, int count);
    // The FIRs' and every block's histories back to rest; settings,
    // coefficients, fades and rate stay.
    void ClearHistories();

    Settings params;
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

public:
    // The blocks, in the order of construction and processing. They are open
    // so that tests and the stage benchmark can drive them one by one; the
    // plug-in reaches them only through the chain's own operations.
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

private:
    // Written by process, read by the editor's thread.
    Relaxed<bool> clipLed;
    double clipTimer;
    double invFs;
};
