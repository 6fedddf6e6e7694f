#pragma once

#include "dsp/Relaxed.h"
#include "dsp/SoftBypass.h"
#include "dsp/TRanrotWGenerator.h"

#include <memory>

struct WhiteNoiseParameters {
    bool enabled;
    double amp;
};

// Uniform white noise of a peak amplitude, added to or written into a buffer.
// Every instance is seeded alike, so every instance makes the same noise.
class WhiteNoise {
public:
    // Index 2 is not used.
    enum Index { kEnabled = 0, kAmp = 1, kAmpDb = 3 };

    WhiteNoise();

    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const WhiteNoiseParameters& p);
    WhiteNoiseParameters GetParameters() const { return {enabled, amp}; }
    void SetFs(double newFs);

    double GetFs() const { return fs; }

    // Adds noise in place.
    void process(double* buffer, int count);
    // Writes noise in place of the contents.
    void output(double* buffer, int count);

    const SoftBypass& GetBypass() const { return bypass; }

private:
    // Adds noise to the buffer, or writes it into the buffer when Replace.
    template <bool Replace>
    void Run(double* buffer, int count);

    // Setters may run on a host thread while process runs on the audio thread.
    Relaxed<bool> enabled;
    Relaxed<double> amp;
    double fs;
    SoftBypass bypass;
    std::unique_ptr<TRanrotWGenerator> generator;
};
