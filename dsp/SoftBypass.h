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

    void senddry(const double* buffer, int count) { dryL.Set(buffer, count); }
    void senddry(const double* left, const double* right, int count)
    {
        dryL.Set(left, count);
        dryR.Set(right, count);
    }

    void process(double* buffer, int count);
    void process(double* left, double* right, int count);

    bool active;
    int state;
    bool fading;
    double fs;
    double step;
    double mix;
    MonoBuffer dryL;
    MonoBuffer dryR;
};
