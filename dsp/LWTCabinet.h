#pragma once

#include "dsp/SoftBypass.h"

struct LWTCabinetParameters {
    bool enabled;
    int type;
};

// Speaker cabinet: direct convolution of the signal with one of twelve stored
// 256-tap responses (two cabinets, each at six sample-rate classes).
class LWTCabinet {
public:
    static constexpr int kTaps = 256;
    static constexpr int kTypes = 2;
    static constexpr int kRateClasses = 6;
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
    void SetFs(double newFs);
    void process(double* buffer, int count);

    int GetRateClass() const { return rateClass; }
    double GetFs() const { return fs; }
    const SoftBypass& GetBypass() const { return bypass; }

    // Lower bounds of rate classes 1..5, in Hz; a rate on a bound belongs to
    // the class above.
    static constexpr double kClassBounds[kRateClasses - 1] = {46050.0, 68100.0, 92100.0, 136200.0,
                                                              184200.0};

private:
    SoftBypass bypass;
    bool enabled;
    int type;
    int rateClass;
    int pos;
    double fs;
    // The 256-slot ring stored twice (slot s also at s + 256), so the taps of
    // any output read one contiguous run without wrapping.
    double history[2 * kTaps];
};
