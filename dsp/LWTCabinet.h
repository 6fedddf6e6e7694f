#pragma once

#include "dsp/Biquad.h"
#include "dsp/RateClass.h"
#include "dsp/Relaxed.h"
#include "dsp/SoftBypass.h"

struct LWTCabinetParameters {
    bool enabled;
    int type;
};

// Speaker cabinet: direct convolution of the signal with one of twelve stored
// 256-tap responses (two cabinets, each at six sample-rate classes).
class LWTCabinet {
public:
    enum Index { kEnabled = 0, kType, kNumParameters };

    static constexpr int kTaps = 256;
    static constexpr int kTypes = 2;
    // One response of each type per class of RateClass.h.
    static constexpr int kRateClasses = ::kRateClasses;
    static constexpr int kResponses = kTypes * kRateClasses;
    static constexpr double kOutputFactor = 0.316;

    // [type][rate class][tap], each response of unit energy; tap 0 multiplies
    // the newest input sample.
    static const double h[kResponses * kTaps];

    LWTCabinet();

    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(LWTCabinetParameters p);
    LWTCabinetParameters GetParameters() const;
    // Not during process.
    void SetFs(double newFs);
    void process(double* buffer, int count);
    // When process would only convolve (switched fully in, no switch
    // fading or waiting), convolves and runs the chain of steady biquads c
    // and h (as Kernels::BiquadChain) over the output in the same pass, and
    // answers true; otherwise does nothing and answers false.
    bool ProcessThenChain(double* buffer, int count, const BiquadCoefficients* c, BiquadHistory* h, int stages);
    // The convolution's history back to rest, as after construction; settings,
    // the response, the fade and rate stay. The chain's way out of an overflow.
    void ClearHistories();

    int GetRateClass() const { return rateClass; }
    double GetFs() const { return fs; }
    const SoftBypass& GetBypass() const { return bypass; }

private:
    template <class Convolve>
    void Run(double* buffer, int count, Convolve&& convolve);

    SoftBypass bypass;
    // Setters may run on a host thread while process runs on the audio thread.
    Relaxed<bool> enabled;
    Relaxed<int> type;
    int rateClass;
    double fs;
    // The last 255 input samples, oldest first, followed by room for the next
    // inputs (kChunk at a time): the window of every output is one contiguous
    // run, with no ring to wrap and nothing moved per sample.
    static constexpr int kChunk = 256;
    double line[kTaps - 1 + kChunk];
};
