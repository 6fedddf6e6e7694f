#include "dsp/LWTCabinet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LWTCabinet::LWTCabinet() : rateClass(0), pos(0), history{}
{
    enabled = false;
    type = -1;
    SetParameter(kType, 0.0);
    SetParameter(kEnabled, 1.0);
    fs = 0.0;
    SetFs(44100.0);
}

void LWTCabinet::SetParameter(int index, double value)
{
    if (index == kEnabled) {
        if (value >= 0.5 && !enabled) {
            enabled = true;
            bypass.SetState(1.0);
        } else if (value < 0.5 && enabled) {
            enabled = false;
            bypass.SetState(0.0);
        }
    } else if (index == kType) {
        const double t = std::floor(value + 0.5);
        // Also rejects NaN before it could reach the int conversion.
        if (!(t >= 0.0 && t < kTypes))
            return;
        type = static_cast<int>(t);
    }
}

double LWTCabinet::GetParameter(int index) const
{
    if (index == kEnabled)
        return enabled ? 1.0 : 0.0;
    if (index == kType)
        return type;
    return 0.0;
}

void LWTCabinet::SetParameters(LWTCabinetParameters p)
{
    SetParameter(kEnabled, p.enabled ? 1.0 : 0.0);
    SetParameter(kType, p.type);
}

LWTCabinetParameters LWTCabinet::GetParameters() const
{
    return LWTCabinetParameters{enabled, type};
}

void LWTCabinet::SetFs(double newFs)
{
    // !(newFs > 0) also turns away NaN, which would otherwise poison the fade.
    if (!(newFs > 0.0) || newFs == fs)
        return;
    fs = newFs;
    bypass.SetFs(newFs);
    rateClass = rateClassOf(newFs);
}

namespace {

constexpr int kTaps = LWTCabinet::kTaps;
// Output samples computed together; each keeps its own sum in tap order.
constexpr int kGroup = 8;
// Two lanes, each an independent sum: element-wise arithmetic, nothing reordered.
typedef double Pair __attribute__((vector_size(16)));

inline void store(double* history, int& pos, double x)
{
    pos = (pos + kTaps - 1) & (kTaps - 1);
    history[pos] = x;
    history[pos + kTaps] = x;
}

// Convolves kGroup consecutive samples of buf in place. The newest kGroup
// inputs are not yet in the ring, which still holds every older sample these
// outputs need; lane l computes output kGroup-1-l, so for every tap the lanes
// read consecutive history slots.
inline void convolveGroup(const double* taps, double* history, int& pos, double* buf)
{
    double win[2 * kGroup];
    for (int j = 0; j < kGroup; ++j)
        win[kGroup - 1 - j] = buf[j];
    for (int m = 0; m < kGroup; ++m)
        win[kGroup + m] = history[pos + m];

    double acc[kGroup];
    for (int l = 0; l < kGroup; ++l)
        acc[l] = 0.0;
    for (int k = 0; k < kGroup; ++k) {
        const double a = taps[k];
        for (int l = 0; l < kGroup; ++l)
            acc[l] += a * win[l + k];
    }
    // Tap k of output kGroup-1-l is history[pos + k - kGroup + l]: at most
    // slot pos + 254 of the doubled ring, so no read wraps.
    const double* old = history + pos;
    Pair sum[kGroup / 2];
    for (int v = 0; v < kGroup / 2; ++v)
        sum[v] = Pair{acc[2 * v], acc[2 * v + 1]};
    for (int k = kGroup; k < kTaps; ++k) {
        const Pair a = {taps[k], taps[k]};
        const double* x = old + k - kGroup;
        for (int v = 0; v < kGroup / 2; ++v) {
            Pair xv;
            std::memcpy(&xv, x + 2 * v, sizeof xv);
            sum[v] = sum[v] + a * xv;
        }
    }
    for (int v = 0; v < kGroup / 2; ++v) {
        acc[2 * v] = sum[v][0];
        acc[2 * v + 1] = sum[v][1];
    }

    for (int j = 0; j < kGroup; ++j)
        store(history, pos, buf[j]);
    for (int j = 0; j < kGroup; ++j)
        buf[j] = LWTCabinet::kOutputFactor * acc[kGroup - 1 - j];
}

inline void convolveOne(const double* taps, double* history, int& pos, double* buf)
{
    store(history, pos, *buf);
    const double* x = history + pos;
    double y = 0.0;
    for (int k = 0; k < kTaps; ++k)
        y += taps[k] * x[k];
    *buf = LWTCabinet::kOutputFactor * y;
}

} // namespace

void LWTCabinet::process(double* buffer, int count)
{
    if (!bypass.IsActive())
        return;
    bypass.senddry(buffer, count);

    const int t = type;
    const double* taps = h + (kRateClasses * t + rateClass) * kTaps;
    int i = 0;
    for (; i + kGroup <= count; i += kGroup)
        convolveGroup(taps, history, pos, buffer + i);
    for (; i < count; ++i)
        convolveOne(taps, history, pos, buffer + i);

    bypass.process(buffer, count);
}

void LWTCabinet::ClearHistories()
{
    std::fill(history, history + 2 * kTaps, 0.0);
}
