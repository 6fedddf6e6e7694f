/*
 * Convolves a block in place with the stored response that the type setting and the rate class
 * select together. Setters only record the choice and start the switch's fade; process and
 * ProcessThenChain then both go through Run, which carries the last 255 inputs from block to block
 * so that the output does not depend on how the stream is cut.
 */
#include "dsp/LWTCabinet.h"

#include "dsp/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

static_assert(LWTCabinet::kTaps == Kernels::kConvolutionTaps, "the kernel's convolution length");

LWTCabinet::LWTCabinet() : rateClass(0), line{}
{
    // Off at first, so that switching on below counts as a change and reaches bypass.
    enabled = false;
    type = -1;
    SetParameter(kType, 0.0);
    SetParameter(kEnabled, 1.0);
    fs = 0.0;
    SetFs(44100.0);
}

void LWTCabinet::SetParameter(int index, double value)
{
    // A NaN fails both comparisons and leaves the switch as it is.
    if (index == kEnabled) {
        if (value >= 0.5 && !enabled) {
            enabled = true;
            bypass.SetState(1.0);
        } else if (value < 0.5 && enabled) {
            enabled = false;
            bypass.SetState(0.0);
        }
    } else if (index == kType) {
        // Rounds to the nearest type: 0.5 and 1.4 give 1, while 1.5 gives 2 and is refused.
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

template <class Convolve>
void LWTCabinet::Run(double* buffer, int count, Convolve&& convolve)
{
    // Read once, so a setter on another thread cannot change the response within a block.
    const int t = type;
    // With six rate classes, type 1 at class 2 starts at (6 * 1 + 2) * 256 = 2048.
    const double* taps = h + (kRateClasses * t + rateClass) * kTaps;
    constexpr int kHistory = kTaps - 1;
    double* const next = line + kHistory;
    for (int i = 0; i < count; i += kChunk) {
        const int n = count - i < kChunk ? count - i : kChunk;
        // The inputs are copied out first because the convolution writes its output over them.
        std::memcpy(next, buffer + i, sizeof(double) * n);
        convolve(taps, next, n, buffer + i);
        // The regions overlap when n is below 255, hence memmove: after 100 inputs, entries 100 to
        // 354 become 0 to 254.
        std::memmove(line, line + n, sizeof(double) * kHistory);
    }
}

void LWTCabinet::process(double* buffer, int count)
{
    if (!bypass.IsActive())
        return;
    // The dry signal must be taken before Run overwrites the buffer.
    bypass.senddry(buffer, count);
    Run(buffer, count, [](const double* taps, const double* x, int n, double* out) {
        Kernels::Convolve(taps, x, n, kOutputFactor, out);
    });
    bypass.process(buffer, count);
}

bool LWTCabinet::ProcessThenChain(double* buffer, int count, const BiquadCoefficients* c, BiquadHistory* hist,
                                  int stages)
{
    // Fully switched in with no switch waiting, process would only convolve.
    if (!bypass.IsFullyIn())
        return false;
    bypass.KeepDryFor(count);
    Run(buffer, count, [&](const double* taps, const double* x, int n, double* out) {
        Kernels::ConvolveChain(taps, x, n, kOutputFactor, c, hist, stages, out);
    });
    return true;
}

void LWTCabinet::ClearHistories()
{
    // Only the history needs clearing; Run fills the rest before reading it.
    std::fill(line, line + kTaps - 1, 0.0);
}
