/*
 * Runs a signal through nine filters in series: seven peaking bands, a free peaking filter and an
 * output gain. SetParameter compares a new value with the last accepted one and passes only
 * changes on, to the left and right filter of the stage concerned, or to the bypass for the on/off
 * switch. The process calls work in place: they keep a dry copy, run the stages and let the bypass
 * finish the buffer.
 */
#include "dsp/GraphicEQ7.h"

#include <cmath>

// One row per mode, lowest band first, each centre twice the one before it.
const double GraphicEQ7::kCentres[3][GraphicEQ7::kBands] = {
    {100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0, 6400.0},
    {80.0, 160.0, 320.0, 640.0, 1280.0, 2560.0, 5120.0},
    {62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0},
};

GraphicEQ7::GraphicEQ7()
    : enabled(false), bandGain{}, extraFreq(0.0), extraQ(0.0), extraGain(0.0), outputGain(0.0), mode(0),
      fs(0.0)
{
    // The rate starts at 0.0, so this counts as a change and reaches the filters and the bypass.
    SetFs(44100.0);

    for (int k = 0; k < kBands; ++k) {
        // Type 10 is Filter::kPeaking. The centre is provisional: the mode set at the end of the
        // constructor replaces it.
        Left(k).SetParameters({true, 10, kCentres[0][k], 1.0, 0.0});
        Right(k).SetParameters({true, 10, kCentres[0][k], 1.0, 0.0});
    }
    Left(kExtraStage).SetParameters({true, 10, 6400.0, 1.0, 0.0});
    Right(kExtraStage).SetParameters({true, 10, 6400.0, 1.0, 0.0});
    // Type 0 is Filter::kGainOnly, so this stage only scales the signal.
    Left(kOutputStage).SetParameters({true, 0, 6400.0, 1.0, 0.0});
    Right(kOutputStage).SetParameters({true, 0, 6400.0, 1.0, 0.0});

    // Unset, so that every initial value below counts as a change and reaches the filters.
    enabled = false;
    for (Relaxed<double>& g : bandGain)
        g = -1.0;
    extraFreq = extraQ = extraGain = outputGain = -1.0;
    mode = -1;

    GraphicEQ7Parameters p;
    p.enabled = true;
    for (double& g : p.bandGain)
        g = 0.0;
    p.extraFreq = 1000.0;
    p.extraQ = 0.7071;
    p.extraGain = 0.0;
    p.outputGain = 0.0;
    // Selects the centres from 80 to 5120 Hz.
    p.mode = 1;
    SetParameters(p);
}

// The right filters are kept up to date even when only the mono process is used, so a later stereo
// call finds the same settings.
void GraphicEQ7::SetStage(int stage, int filterIndex, double value)
{
    Left(stage).SetParameter(filterIndex, value);
    Right(stage).SetParameter(filterIndex, value);
}

void GraphicEQ7::SetParameter(int index, double value)
{
    if (index == kEnabled) {
        // Only a real change of state reaches the bypass. NaN fails both comparisons and changes
        // nothing.
        if (value >= 0.5 && !enabled) {
            enabled = true;
            bypass.SetState(1.0);
        } else if (value < 0.5 && enabled) {
            enabled = false;
            bypass.SetState(0.0);
        }
    } else if (index == kMode) {
        const double r = std::floor(value + 0.5);
        // NaN is refused as well; 1.6 selects mode 2, while 2.5 rounds to 3 and is ignored.
        if (!(r >= 0.0 && r <= 2.0))
            return;
        const int m = static_cast<int>(r);
        if (m == mode)
            return;
        mode = m;
        // Only the seven bands move; the free filter keeps its own frequency, and the band gains
        // stay.
        for (int k = 0; k < kBands; ++k)
            SetStage(k, Filter::kFreq, kCentres[m][k]);
    } else if (index >= kBandGain0 && index < kBandGain0 + kBands) {
        // Index 5, for example, is band 3.
        const int k = index - kBandGain0;
        // A repeated value must not reach the filters, where it could start a needless crossfade.
        if (value == bandGain[k])
            return;
        bandGain[k] = value;
        SetStage(k, Filter::kGain, value);
    } else if (index == kExtraFreq) {
        // Zero, negative and NaN frequencies are ignored and the old value stays; the Q below
        // follows the same rule.
        if (!(value > 0.0) || value == extraFreq)
            return;
        extraFreq = value;
        SetStage(kExtraStage, Filter::kFreq, value);
    } else if (index == kExtraQ) {
        if (!(value > 0.0) || value == extraQ)
            return;
        extraQ = value;
        SetStage(kExtraStage, Filter::kQ, value);
    } else if (index == kExtraGain) {
        if (value == extraGain)
            return;
        extraGain = value;
        SetStage(kExtraStage, Filter::kGain, value);
    } else if (index == kOutputGain) {
        if (value == outputGain)
            return;
        outputGain = value;
        SetStage(kOutputStage, Filter::kGain, value);
    }
}

// Reads back the stored settings, which a running fade may not have reached yet; an unknown index
// gives 0.
double GraphicEQ7::GetParameter(int index) const
{
    if (index == kEnabled)
        return enabled ? 1.0 : 0.0;
    if (index == kMode)
        return mode;
    if (index >= kBandGain0 && index < kBandGain0 + kBands)
        return bandGain[index - kBandGain0];
    switch (index) {
    case kExtraFreq:
        return extraFreq;
    case kExtraQ:
        return extraQ;
    case kExtraGain:
        return extraGain;
    case kOutputGain:
        return outputGain;
    default:
        return 0.0;
    }
}

// Goes through SetParameter field by field, so unchanged fields leave their filters alone and a
// refused field keeps its old value.
void GraphicEQ7::SetParameters(const GraphicEQ7Parameters& p)
{
    SetParameter(kEnabled, p.enabled ? 1.0 : 0.0);
    SetParameter(kMode, p.mode);
    for (int k = 0; k < kBands; ++k)
        SetParameter(kBandGain0 + k, p.bandGain[k]);
    SetParameter(kExtraFreq, p.extraFreq);
    SetParameter(kExtraQ, p.extraQ);
    SetParameter(kExtraGain, p.extraGain);
    SetParameter(kOutputGain, p.outputGain);
}

// The fields are read one after another, so a setter on another thread can change some of them in
// between.
GraphicEQ7Parameters GraphicEQ7::GetParameters() const
{
    GraphicEQ7Parameters p;
    p.enabled = enabled;
    for (int k = 0; k < kBands; ++k)
        p.bandGain[k] = bandGain[k];
    p.extraFreq = extraFreq;
    p.extraQ = extraQ;
    p.extraGain = extraGain;
    p.outputGain = outputGain;
    p.mode = mode;
    return p;
}

void GraphicEQ7::SetFs(double newFs)
{
    if (!(newFs > 0.0) || newFs == fs)
        return;
    // Covers the right filters too, so both channels stay at one rate.
    for (Filter& f : filters)
        f.SetFs(newFs);
    bypass.SetFs(newFs);
    fs = newFs;
}

void GraphicEQ7::ClearHistories()
{
    for (Filter& f : filters)
        f.ClearHistories();
}

void GraphicEQ7::process(double* buffer, int count)
{
    // When the bypass is inactive the buffer stays untouched and the filters do not run, so their
    // histories stand still.
    if (!bypass.IsActive())
        return;
    // Must come before the chain, which overwrites the buffer with the filtered signal.
    bypass.senddry(buffer, count);
    // Only the left filters run here; the histories of the right ones do not advance.
    Filter* const chain[kStages] = {&Left(0), &Left(1), &Left(2), &Left(3), &Left(4),
                                    &Left(5), &Left(6), &Left(7), &Left(8)};
    Filter::ProcessChain(chain, buffer, count);
    bypass.process(buffer, count);
}

void GraphicEQ7::process(double* left, double* right, int count)
{
    if (!bypass.IsActive())
        return;
    bypass.senddry(left, right, count);
    // The channels share no state, so each stage can finish the left buffer before the right one.
    // The stage order matches the mono chain, with the output gain last.
    for (int s = 0; s < kStages; ++s) {
        Left(s).process(left, count);
        Right(s).process(right, count);
    }
    bypass.process(left, right, count);
}
