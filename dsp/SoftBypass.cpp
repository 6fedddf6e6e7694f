/*
 * Moves the mix between dry and wet: the setter leaves a position, Follow takes it up at the start
 * of a block, and Advance then steps the mix once per sample until it passes 0 or 1.
 */
#include "dsp/SoftBypass.h"

SoftBypass::SoftBypass()
    : active(true), state(1), fading(true), fs(44100.0), step(1.0 / (0.02 * 44100.0)), mix(1.0), heading(1),
      dryMissing(false), dryTaken(false)
{
}

void SoftBypass::SetState(double value)
{
    state = value < 0.5 ? 0 : 1;
}

void SoftBypass::SetFs(double newFs)
{
    if (newFs < 0.0 || newFs == fs)
        return;
    fs = newFs;
    // At 44100 Hz this is 1/882 per sample.
    step = 1.0 / (newFs * 0.02);
}

void SoftBypass::Follow()
{
    // Read once, since a host thread may store another position between the test and the
    // assignment.
    const int wanted = state;
    if (wanted == heading)
        return;
    heading = wanted;
    fading = true;
    active = true;
}

// The rest of a block after the end of the fade clamps again, so it stays
// fully wet or fully dry.
double SoftBypass::Advance()
{
    if (heading == 1) {
        mix += step;
        if (mix > 1.0) {
            mix = 1.0;
            fading = false;
        }
    } else {
        mix -= step;
        if (mix < 0.0) {
            mix = 0.0;
            fading = false;
            active = false;
        }
    }
    return mix;
}

void SoftBypass::process(double* buffer, int count)
{
    double* const buffers[1] = {buffer};
    process(buffers, count);
}

void SoftBypass::process(double* left, double* right, int count)
{
    double* const buffers[2] = {left, right};
    process(buffers, count);
}
