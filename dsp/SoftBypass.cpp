#include "dsp/SoftBypass.h"

SoftBypass::SoftBypass()
    : active(true), state(1), fading(true), fs(44100.0), step(1.0 / (0.02 * 44100.0)), mix(1.0)
{
}

void SoftBypass::SetState(double value)
{
    const int wanted = value < 0.5 ? 0 : 1;
    if (state == wanted)
        return;
    state = wanted;
    fading = true;
    active = true;
}

void SoftBypass::SetFs(double newFs)
{
    if (newFs < 0.0 || newFs == fs)
        return;
    fs = newFs;
    step = 1.0 / (newFs * 0.02);
}

// Advances the fade by one sample; the rest of a block after the end of the fade
// clamps again, so it stays fully wet or fully dry.
static inline double advance(SoftBypass& b)
{
    if (b.state == 1) {
        b.mix += b.step;
        if (b.mix > 1.0) {
            b.mix = 1.0;
            b.fading = false;
        }
    } else {
        b.mix -= b.step;
        if (b.mix < 0.0) {
            b.mix = 0.0;
            b.fading = false;
            b.active = false;
        }
    }
    return b.mix;
}

void SoftBypass::process(double* buffer, int count)
{
    if (fading) {
        dryL.Resize(count);
        const double* dry = dryL.data;
        for (int i = 0; i < count; ++i) {
            const double m = advance(*this);
            buffer[i] = m * buffer[i] + (1.0 - m) * dry[i];
        }
    } else if (state == 0) {
        dryL.Resize(count);
        for (int i = 0; i < count; ++i)
            buffer[i] = dryL.data[i];
    }
}

void SoftBypass::process(double* left, double* right, int count)
{
    if (fading) {
        dryL.Resize(count);
        dryR.Resize(count);
        for (int i = 0; i < count; ++i) {
            const double m = advance(*this);
            left[i] = m * left[i] + (1.0 - m) * dryL.data[i];
            right[i] = m * right[i] + (1.0 - m) * dryR.data[i];
        }
    } else if (state == 0) {
        dryL.Resize(count);
        dryR.Resize(count);
        for (int i = 0; i < count; ++i) {
            left[i] = dryL.data[i];
            right[i] = dryR.data[i];
        }
    }
}
