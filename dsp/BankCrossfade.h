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
        dirty = true;
        fadeStep = 1.0 / (fadeTime * fs);
    }

    // Once per block, before the first sample. True when a fade starts: the
    // caller must then compute the coefficients of its settings into curBank.
    bool Begin()
    {
        if (fading || !dirty)
            return false;
        curBank = otherBank;
        otherBank = 1 - curBank;
        fading = true;
        Lower();
        fadeWeight = startWeight;
        return true;
    }

    // Setters run on a host thread while process runs on the audio thread,
    // with plain stores. A setter stores its values before it raises the
    // flag, and the audio thread lowers the flag before it reads them, so a
    // change that arrives meanwhile is never lost: at worst it is picked up
    // one block later. The fences hold the compiler, and in Lower the
    // processor, to that order.
    void Raise()
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        dirty = true;
    }
    void Lower()
    {
        dirty = false;
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }

    // Runs the fading path over a block: both banks see every sample, and once
    // the fade ends inside the block the rest comes from the new bank (w = 0)
    // while the old bank's histories still advance.
    // throughNew(x) and throughOld(x) pass one sample through the new and the
    // old bank and return that bank's output.
    template <class ThroughNew, class ThroughOld>
    void FadeBanks(double* buffer, int count, ThroughNew&& throughNew, ThroughOld&& throughOld)
    {
        // Locals, so that stores to the buffer cannot force reloads of the weight.
        double weight = fadeWeight;
        bool running = fading;
        const double step = fadeStep;
        for (int i = 0; i < count; ++i) {
            const double x = buffer[i];
            const double yNew = throughNew(x);
            const double yOld = throughOld(x);
            const double w = std::min(1.0, weight);
            buffer[i] = (1.0 - w) * yNew + w * yOld;
            weight -= step;
            if (weight < 0.0) {
                weight = 0.0;
                running = false;
            }
        }
        fadeWeight = weight;
        fading = running;
    }

    // The same for two buffers: one weight serves both and advances once per sample.
    template <class NewL, class OldL, class NewR, class OldR>
    void FadeBanks(double* left, double* right, int count, NewL&& newL, OldL&& oldL, NewR&& newR,
                   OldR&& oldR)
    {
        double weight = fadeWeight;
        bool running = fading;
        const double step = fadeStep;
        for (int i = 0; i < count; ++i) {
            const double xL = left[i];
            const double xR = right[i];
            const double yNewL = newL(xL);
            const double yOldL = oldL(xL);
            const double yNewR = newR(xR);
            const double yOldR = oldR(xR);
            const double w = std::min(1.0, weight);
            left[i] = (1.0 - w) * yNewL + w * yOldL;
            right[i] = (1.0 - w) * yNewR + w * yOldR;
            weight -= step;
            if (weight < 0.0) {
                weight = 0.0;
                running = false;
            }
        }
        fadeWeight = weight;
        fading = running;
    }

    // The fading path for owners whose banks are reached by index:
    // through(bank, x) passes one sample through one bank and returns its output.
    template <class Through>
    void Fade(double* buffer, int count, Through&& through)
    {
        const int nb = curBank;
        const int ob = otherBank;
        FadeBanks(
            buffer, count, [&](double x) { return through(nb, x); },
            [&](double x) { return through(ob, x); });
    }

    // The whole per-block path for owners without a special steady path.
    template <class Through>
    void Process(double* buffer, int count, Through&& through)
    {
        if (fading) {
            Fade(buffer, count, through);
        } else {
            const int b = curBank;
            for (int i = 0; i < count; ++i)
                buffer[i] = through(b, buffer[i]);
        }
    }

    const double startWeight;
    const double fadeTime;
    int curBank = 0;
    int otherBank = 1;
    bool fading = false;
    bool dirty = false;
    double fadeWeight = 0.0;
    double fadeStep = 0.0;
};
