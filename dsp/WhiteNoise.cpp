/*
 * Makes uniform noise and either adds it to a buffer or writes it over the contents. The setters
 * only store an amplitude and a bypass state, which the next block picks up. Both public calls
 * share one Run, which hands the dry samples to the bypass, generates the noise in place and lets
 * the bypass finish the block.
 */
#include "dsp/WhiteNoise.h"

#include <cmath>

WhiteNoise::WhiteNoise()
    : enabled(false), amp(0.0), fs(44100.0), generator(new TRanrotWGenerator(1))
{
    bypass.SetFs(fs);
    SetParameter(kEnabled, 1.0);
    SetParameter(kAmp, 1.0);
}

void WhiteNoise::SetParameter(int index, double value)
{
    switch (index) {
    case kEnabled:
        enabled = value >= 0.5;
        bypass.SetState(enabled ? 1.0 : 0.0);
        break;
    case kAmp:
        amp = value;
        break;
    // Only the linear amplitude is kept, so -20 stores 0.1 and GetParameter answers 0 for this
    // index.
    case kAmpDb:
        amp = std::pow(10.0, 0.05 * value);
        break;
    default:
        break;
    }
}

double WhiteNoise::GetParameter(int index) const
{
    if (index == kEnabled)
        return enabled ? 1.0 : 0.0;
    if (index == kAmp)
        return amp;
    return 0.0;
}

void WhiteNoise::SetParameters(const WhiteNoiseParameters& p)
{
    SetParameter(kEnabled, p.enabled ? 1.0 : 0.0);
    SetParameter(kAmp, p.amp);
}

void WhiteNoise::SetFs(double newFs)
{
    if (newFs <= 0.0 || newFs == fs)
        return;
    fs = newFs;
    bypass.SetFs(newFs);
}

template <bool Replace>
void WhiteNoise::Run(double* buffer, int count)
{
    if (!bypass.IsActive())
        return;
    // Replacing, the dry copy is silence, so that switching off fades to silence.
    if (Replace)
        for (int i = 0; i < count; ++i)
            buffer[i] = 0.0;
    // Has to come before the loop, which overwrites the dry samples in place.
    bypass.senddry(buffer, count);
    // With amp 0.5 the scale is 1, so a draw of 0.75 becomes +0.25.
    const double scale = 2.0 * amp;
    TRanrotWGenerator& gen = *generator;
    // The draws a chunk at a time, so that the generator's steps and the
    // extended-precision arithmetic each run in a loop of their own.
    constexpr int kChunk = 64;
    uint64_t bits[kChunk];
    for (int i0 = 0; i0 < count; i0 += kChunk) {
        // The last chunk takes the rest: 150 samples run as 64, 64 and 22.
        const int n = count - i0 < kChunk ? count - i0 : kChunk;
        gen.RandomBits(bits, n);
        double* b = buffer + i0;
        for (int i = 0; i < n; ++i) {
            const long double r = TRanrotWGenerator::Value(bits[i]);
            if (Replace)
                b[i] = static_cast<double>((r - 0.5L) * scale);
            else
                b[i] = static_cast<double>(b[i] + (r - 0.5L) * scale);
        }
    }
    bypass.process(buffer, count);
}

void WhiteNoise::process(double* buffer, int count)
{
    Run<false>(buffer, count);
}

void WhiteNoise::output(double* buffer, int count)
{
    Run<true>(buffer, count);
}
