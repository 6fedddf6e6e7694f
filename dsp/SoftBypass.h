#pragma once

#include "dsp/MonoBuffer.h"
#include "dsp/Relaxed.h"

// The on/off switch of a block: a 20 ms linear crossfade between the block's
// processed output and a copy of its own input. Owners return at once while
// IsActive() is false, call senddry before touching the buffer and process
// last.
//
// The dry copy grows on the audio thread when a longer block arrives; when
// there is no memory for it, a block that needs the mix comes out as silence.
//
// SetState may run on a host thread while the owner processes on the audio
// thread: it only stores the switch position, and the audio thread takes it
// up at its next process, so a switch is never lost to a fade that ends at
// the same moment. SetFs must not run during process.
class SoftBypass {
public:
    SoftBypass();

    void SetState(double value);
    // The switch position, also while the fade towards it is still running.
    double GetState() const { return state.load() != 0 ? 1.0 : 0.0; }
    void SetFs(double newFs);
    double GetFs() const { return fs; }

    // False once a fade-out has completed and no switch has come since: the
    // owner then leaves its buffer alone.
    bool IsActive() const { return active || Switched(); }
    // The output is being mixed: a fade runs, or a switch is waiting for the
    // next process to start one.
    bool IsFading() const { return fading || Switched(); }
    // Switched in, with no fade running or waiting: process will not mix, so
    // an owner may run its work inside a longer loop instead (KeepDryFor).
    bool IsFullyIn() const { return IsActive() && !IsFading() && GetState() == 1.0; }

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
    // Fully switched in with no switch waiting, process will not mix, so the
    // copy is not taken; the storage still follows the block length, so that
    // a later switch finds it grown.
    template <class Sample, int N>
    void senddry(Sample* const (&buffers)[N], int count)
    {
        dryTaken = fading || heading != 1 || Switched();
        dryMissing = false;
        for (int c = 0; c < N; ++c)
            dryMissing = !(dryTaken ? Dry(c).Set(buffers[c], count) : Dry(c).Resize(count)) || dryMissing;
    }

    void process(double* buffer, int count);
    void process(double* left, double* right, int count);
    // What senddry keeps of the mono dry copy while the block is fully
    // switched in: storage for blocks of count samples, so that a switch made
    // later finds it grown. For owners that then run inside a longer loop
    // rather than through their own process. It only grows: the contents
    // matter only once senddry copies again.
    void KeepDryFor(int count) { dryMissing = count > dryL.GetSize() && !dryL.Resize(count); }
    // Mixes N buffers with their dry copies, one mix for all of them.
    template <int N>
    void process(double* const (&buffers)[N], int count);

private:
    bool Switched() const { return state.load() != heading; }
    // Takes up a switch made since the last block: the fade turns around from
    // the current mix.
    void Follow();
    // Advances the fade by one sample and returns the wet weight.
    double Advance();
    MonoBuffer& Dry(int channel) { return channel == 0 ? dryL : dryR; }

    bool active;
    // The switch position as the setter stores it: 1 switched in, 0 out.
    Relaxed<int> state;
    bool fading;
    double fs;
    double step;
    double mix;
    MonoBuffer dryL;
    MonoBuffer dryR;
    // The position the mix moves towards: state as the audio thread last took it up.
    int heading;
    // The last senddry found no memory for a longer dry copy.
    bool dryMissing;
    // The last senddry copied its buffers; without a copy, a switch made since
    // waits for the next block.
    bool dryTaken;
};

template <int N>
void SoftBypass::process(double* const (&buffers)[N], int count)
{
    if (!dryTaken)
        return;
    Follow();
    if (!fading && heading != 0)
        return;
    bool dryHeld = !dryMissing;
    for (int c = 0; c < N; ++c)
        dryHeld = Dry(c).Resize(count) && dryHeld;
    if (!dryHeld) {
        // Without the dry copy there is nothing to mix with: the block is
        // silence, and the fade waits for the next one.
        for (int c = 0; c < N; ++c)
            for (int i = 0; i < count; ++i)
                buffers[c][i] = 0.0;
        return;
    }
    const double* dry[N];
    for (int c = 0; c < N; ++c)
        dry[c] = Dry(c).GetData();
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
