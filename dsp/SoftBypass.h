#pragma once

#include "dsp/MonoBuffer.h"

// The on/off switch of a block: a 20 ms linear crossfade between the block's
// processed output and a copy of its own input. Owners return at once while
// `active` is false, call senddry before touching the buffer and process last.
class SoftBypass {
public:
    SoftBypass();

    void SetState(double value);
    double GetState() const { return state != 0 ? 1.0 : 0.0; }
    void SetFs(double newFs);

    void senddry(const double* buffer, int count)
    {
        const double* const buffers[1] = {buffer};
        senddry(buffers, count);
    }
    void senddry(const double* left, const double* right, int count)
    {
        const double* const buffers[2] = {left, right};
        senddry(buffers, count);
    }
    // The dry copies of N buffers: the mono one or the left one, then the right one.
    template <class Sample, int N>
    void senddry(Sample* const (&buffers)[N], int count)
    {
        for (int c = 0; c < N; ++c)
            Dry(c).Set(buffers[c], count);
    }

    void process(double* buffer, int count);
    void process(double* left, double* right, int count);
    // Mixes N buffers with their dry copies, one mix for all of them.
    template <int N>
    void process(double* const (&buffers)[N], int count);

    bool active;
    int state;
    bool fading;
    double fs;
    double step;
    double mix;
    MonoBuffer dryL;
    MonoBuffer dryR;

private:
    MonoBuffer& Dry(int channel) { return channel == 0 ? dryL : dryR; }
    // Advances the fade by one sample and returns the wet weight.
    double Advance();
};

template <int N>
void SoftBypass::process(double* const (&buffers)[N], int count)
{
    if (!fading && state != 0)
        return;
    const double* dry[N];
    for (int c = 0; c < N; ++c) {
        Dry(c).Resize(count);
        dry[c] = Dry(c).data;
    }
    if (fading) {
        for (int i = 0; i < count; ++i) {
            const double m = Advance();
            for (int c = 0; c < N; ++c)
                buffers[c][i] = m * buffers[c][i] + (1.0 - m) * dry[c][i];
        }
    } else {
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < N; ++c)
                buffers[c][i] = dry[c][i];
    }
}
