#pragma once

#include "dsp/BankCrossfade.h"
#include "dsp/Biquad.h"
#include "dsp/Kernels.h"
#include "dsp/Relaxed.h"
#include "dsp/SoftBypass.h"

// The filter's settings record.
struct FilterParameters {
    bool enabled;
    int type;    // a Filter::Type
    double freq; // Hz, 0 < freq < fs / 2
    double Q;    // > 0
    double gain; // dB
};

// One second-order section with fourteen response types. Setters only store and
// raise `dirty`; process computes the new coefficients into the second bank and
// crossfades to it over 31 ms (1 ms unheard, then 30 ms linear).
class Filter {
public:
    enum Index { kEnabled = 0, kType, kFreq, kQ, kGain, kNumParameters };
    // The response types of index kType.
    enum Type {
        kGainOnly = 0,
        kFirstOrderLowPass,
        kFirstOrderHighPass,
        kFirstOrderLowShelf,
        kFirstOrderHighShelf,
        kFirstOrderAllPass,
        kLowPass,
        kHighPass,
        kBandPass, // peak gain G
        kNotch,
        kPeaking,
        kLowShelf,
        kHighShelf,
        kAllPass,
        kNumTypes
    };

    Filter();

    // Setters may run on a host thread while process runs on the audio
    // thread; SetFs must not run during process.
    void SetParameter(int index, double value);
    double GetParameter(int index) const;
    void SetParameters(const FilterParameters& p);
    FilterParameters GetParameters() const;
    void SetFs(double newFs);
    double GetFs() const { return fs; }

    void process(double* buffer, int count);
    void process(double* left, double* right, int count);
    // Every history back to rest, as after construction; settings,
    // coefficients, fades and rate stay. The chain's way out of an overflow.
    void ClearHistories();

    // Runs the filters in the given order over the buffer, as calling process
    // on each in turn would, sample for sample. When all of them are steady
    // they run as one chain (Kernels::BiquadChain), side by side.
    template <int N>
    static void ProcessChain(Filter* const (&chain)[N], double* buffer, int count);

    // The coefficient set of a bank (0 or 1).
    BiquadCoefficients Coefficients(int bank) const
    {
        return {a1[bank], a2[bank], b0[bank], b1[bank], b2[bank]};
    }
    // When the next process would run bank curBank alone (switched in, no
    // fade of either kind running and no change pending), that bank's
    // coefficients and histories, so that the filter can run inside a longer
    // loop; false otherwise. Its dry copy would not be read then.
    bool SteadyBank(BiquadCoefficients& c, BiquadHistory& h) const
    {
        if (!IsSteady())
            return false;
        c = Coefficients(cross.curBank);
        h = History(cross.curBank, 0);
        return true;
    }
    // After such a loop over count samples: the histories, and the dry
    // copy's storage as process would have kept it.
    void EndSteady(const BiquadHistory& h, int count)
    {
        StoreHistory(cross.curBank, 0, h);
        bypass.KeepDryFor(count);
    }
    // SteadyBank of n filters into c[k] and h[k]; false when one of them is
    // not steady, and then the loop must not run.
    static bool SteadyBanks(Filter* const* filters, int n, BiquadCoefficients* c, BiquadHistory* h)
    {
        for (int k = 0; k < n; ++k)
            if (!filters[k]->SteadyBank(c[k], h[k]))
                return false;
        return true;
    }
    // EndSteady of n filters after their loop over count samples.
    static void EndSteadyBanks(Filter* const* filters, int n, const BiquadHistory* h, int count)
    {
        for (int k = 0; k < n; ++k)
            filters[k]->EndSteady(h[k], count);
    }
    // A coefficient crossfade is running.
    bool IsFading() const { return cross.fading; }
    // A change waits for the next process to crossfade to it.
    bool IsPending() const { return cross.IsPending(); }
    const SoftBypass& GetBypass() const { return bypass; }

private:
    // The settings as the setters store them, read by process.
    struct Settings {
        Relaxed<bool> enabled;
        Relaxed<int> type;
        Relaxed<double> freq;
        Relaxed<double> Q;
        Relaxed<double> gain;
    };

    // Computes the current settings' coefficients into bank curBank and clears
    // that bank's histories.
    void Update();
    void ClearHistory(int bank);

    // process for N buffers, each with its own histories.
    template <int N>
    void Run(double* const (&buffers)[N], int count);

    // Channel 0 is the mono buffer or the left one, channel 1 the right one.
    BiquadHistory History(int bank, int channel) const
    {
        if (channel == 0)
            return {x1[bank], x2[bank], y1[bank], y2[bank]};
        return {x1R[bank], x2R[bank], y1R[bank], y2R[bank]};
    }
    void StoreHistory(int bank, int channel, const BiquadHistory& h)
    {
        double* x1s = channel == 0 ? x1 : x1R;
        double* x2s = channel == 0 ? x2 : x2R;
        double* y1s = channel == 0 ? y1 : y1R;
        double* y2s = channel == 0 ? y2 : y2R;
        x1s[bank] = h.x1;
        x2s[bank] = h.x2;
        y1s[bank] = h.y1;
        y2s[bank] = h.y2;
    }

    // True when the next process call would run bank curBank alone: switched in,
    // no fade of either kind running and no change pending.
    bool IsSteady() const
    {
        return bypass.IsFullyIn() && !cross.fading && !cross.IsPending();
    }

    Settings settings;
    double fs;
    double x1[2], x2[2], y1[2], y2[2];
    double x1R[2], x2R[2], y1R[2], y2R[2];
    double a1[2], a2[2], b0[2], b1[2], b2[2];
    // curBank, otherBank, fading, dirty, fadeWeight and fadeStep.
    BankCrossfade cross;
    SoftBypass bypass;
};

template <int N>
void Filter::ProcessChain(Filter* const (&chain)[N], double* buffer, int count)
{
    static_assert(N <= Kernels::kMaxChain, "a chain the kernels run");
    BiquadCoefficients c[N];
    BiquadHistory h[N];
    if (!SteadyBanks(chain, N, c, h)) {
        for (int k = 0; k < N; ++k)
            chain[k]->process(buffer, count);
        return;
    }
    Kernels::BiquadChain(c, h, N, buffer, count);
    EndSteadyBanks(chain, N, h, count);
}
