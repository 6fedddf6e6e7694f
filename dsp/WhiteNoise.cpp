#include "dsp/WhiteNoise.h"

#include <cmath>

WhiteNoise::WhiteNoise()
    : enabled(false), amp(0.0), fs(44100.0), generator(new TRanrotWGenerator(1))
{
    bypass.SetFs(fs);
    SetParameter(0, 1.0);
    SetParameter(1, 1.0);
}

void WhiteNoise::SetParameter(int index, double value)
{
    switch (index) {
    case 0:
        enabled = value >= 0.5;
        bypass.SetState(enabled ? 1.0 : 0.0);
        break;
    case 1:
        amp = value;
        break;
    case 3:
        amp = std::pow(10.0, 0.05 * value);
        break;
    default:
        break;
    }
}

double WhiteNoise::GetParameter(int index) const
{
    if (index == 0)
        return enabled ? 1.0 : 0.0;
    if (index == 1)
        return amp;
    return 0.0;
}

void WhiteNoise::SetParameters(const WhiteNoiseParameters& p)
{
    SetParameter(0, p.enabled ? 1.0 : 0.0);
    SetParameter(1, p.amp);
}

void WhiteNoise::SetFs(double newFs)
{
    if (newFs <= 0.0 || newFs == fs)
        return;
    fs = newFs;
    bypass.SetFs(newFs);
}

void WhiteNoise::process(double* buffer, int count)
{
    if (!bypass.active)
        return;
    bypass.senddry(buffer, count);
    const double scale = 2.0 * amp;
    TRanrotWGenerator& gen = *generator;
    for (int i = 0; i < count; ++i) {
        const long double r = gen.Random();
        buffer[i] = static_cast<double>(buffer[i] + (r - 0.5L) * scale);
    }
    bypass.process(buffer, count);
}

void WhiteNoise::output(double* buffer, int count)
{
    if (!bypass.active)
        return;
    for (int i = 0; i < count; ++i)
        buffer[i] = 0.0;
    bypass.senddry(buffer, count);
    const double scale = 2.0 * amp;
    TRanrotWGenerator& gen = *generator;
    for (int i = 0; i < count; ++i) {
        const long double r = gen.Random();
        buffer[i] = static_cast<double>((r - 0.5L) * scale);
    }
    bypass.process(buffer, count);
}
