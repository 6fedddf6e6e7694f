#pragma once

#include <algorithm>
#include <atomic>

// The two-bank coefficient crossfade shared by Filter, Tube and GainControl.
// Setters raise `dirty`; at the start of a block a pending change swaps the
// banks' roles, the owner computes the new set into `curBank`, and the output
// moves from the old bank to the new one. The start weight above 1 lets the new
// bank run unheard for (startWeight - 1) * fadeTime seconds first, so it settles
// from its cleared histories before it is heard.
struct BankCrossfade {
    BankCrossfade(double startWeight_, double fadeTime_)
        : startWeight(startWeight_), fadeTime(fadeTime_)
    {
    }

    // The fade step for a new rate; the owner decides when the rate is a change.
    void SetFs(double fs)
    {
        fadeStep = 1.0 / (fadeTime * fs);
        Raise();
    }

    // Once per block, before the first sample. True when a fade starts: the
    // caller must then compute the coefficients of its settings into curBank.
    bool Begin()
    {
        if (fading || !TakeChange())
            return false;
        curBank = otherBank;
        otherBank = 1 - curBank;
        fading = true;
        fadeWeight = startWeight;
        return true;
    }

    // Setters run on a host thread while process runs on the audio thread. A
    // setter stores its values before it raises the flag (release), and the
    // audio thread lowers the flag before it reads them (acquire), so it sees
    // every value stored before the flag it lowered; a change that arrives
    // meanwhile raises the flag again and is picked up one block later.
    void Raise() { dirty.store(true, std::memory_order_release); }
    bool IsPending() const { return dirty.load(std::memory_order_relaxed); }
    // Lowers the flag; true when it was raised.
    bool TakeChange()
    {
        return dirty.load(std::memory_order_relaxed) && dirty.exchange(false, std::memory_order_acquire);
    }

    // Runs the fading path over a block of N buffers (the channels): both
    // banks see every sample, and once the fade ends inside the block the rest
    // comes from the new bank (w = 0) while the old bank's histories still
    // advance. One weight serves every channel and advances once per sample.
    // throughNew(channel, x) and throughOld(channel, x) pass one sample of a
    // channel through the new and the old bank and return that bank's output.
    template <int N, class ThroughNew, class ThroughOld>
    void Fade(double* const (&buffers)[N], int count, ThroughNew&& throughNew, ThroughOld&& throughOld)
    {
        // Locals, so that stores to the buffers cannot force reloads of the weight.
        double weight = fadeWeight;
        bool running = fading;
        const double step = fadeStep;
        for (int i = 0; i < count; ++i) {
            const double w = std::min(1.0, weight);
            for (int c = 0; c < N; ++c) {
                const double x = buffers[c][i];
                const double yNew = throughNew(c, x);
                const double yOld = throughOld(c, x);
                buffers[c][i] = (1.0 - w) * yNew + w * yOld;
            }
            weight -= step;
            if (weight < 0.0) {
                weight = 0.0;
                running = false;
            }
        }
        fadeWeight = weight;
        fading = running;
    }

    const double startWeight;
    const double fadeTime;
    int curBank = 0;
    int otherBank = 1;
    bool fading = false;
    double fadeWeight = 0.0;
    double fadeStep = 0.0;

private:
    std::atomic<bool> dirty{false};
};
