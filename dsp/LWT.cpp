#include "dsp/LWT.h"

#include "dsp/Kernels.h"
#include "dsp/ParameterMapping.h"
#include "dsp/RateClass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// Symmetric; its taps sum to 1, and every L-th tap (L = 4 or 2) sums to 1 / L,
// so the up-sampler's gain of L keeps the level of a steady signal.
const double LWT::us_filter[LWT::kTaps] = {
    -7.152272101153e-07, -3.235138521791e-06, -1.062856200654e-05, -2.592168886885e-05,
    -4.890263352696e-05, -7.282810337232e-05, -8.098592885315e-05, -4.534775617938e-05,
    6.980266163204e-05, 0.0002969076189452, 0.0006465370192265, 0.001084260778296,
    0.001510030847876, 0.001750145452996, 0.001572357436754, 0.0007313414191055,
    -0.0009557397016156, -0.003514257183389, -0.006719133909772, -0.01003264902487,
    -0.01260234954421, -0.01333991159347, -0.01108463786045, -0.004832693616861,
    0.006009132818093, 0.02140167782076, 0.04054274867932, 0.06187364863247,
    0.08324182929542, 0.102203145126, 0.1164121907352, 0.1240241811311,
    0.1240241811311, 0.1164121907352, 0.102203145126, 0.08324182929542,
    0.06187364863247, 0.04054274867932, 0.02140167782076, 0.006009132818093,
    -0.004832693616861, -0.01108463786045, -0.01333991159347, -0.01260234954421,
    -0.01003264902487, -0.006719133909772, -0.003514257183389, -0.0009557397016156,
    0.0007313414191055, 0.001572357436754, 0.001750145452996, 0.001510030847876,
    0.001084260778296, 0.0006465370192265, 0.0002969076189452, 6.980266163204e-05,
    -4.534775617938e-05, -8.098592885315e-05, -7.282810337232e-05, -4.890263352696e-05,
    -2.592168886885e-05, -1.062856200654e-05, -3.235138521791e-06, -7.152272101153e-07,
};

namespace {

constexpr int kTaps = LWT::kTaps;

// Runs a filter over a stream whose last 64 samples before this block are in
// hist (oldest first), then moves hist on to the block's last 64 samples.
// Windows that reach back into hist read from a copy of hist followed by the
// block's first samples; the rest read the block directly. run(base, begin,
// end) handles the outputs [begin, end); output i ends at input sample
// i * stride + stride - 1. The copy holds enough outputs for the kernels to
// run them in whole groups of lanes.
template <class Run>
void runWithHistory(double* hist, const double* block, int length, int outputs, int stride, Run&& run)
{
    constexpr int kHead = 256;
    double line[kTaps + kHead];
    const int head = length < kHead ? length : kHead;
    std::memcpy(line, hist, sizeof(double) * kTaps);
    std::memcpy(line + kTaps, block, sizeof(double) * head);

    const int first = outputs < head / stride ? outputs : head / stride;
    run(line + kTaps, 0, first);
    run(block, first, outputs);

    if (length >= kTaps)
        std::memcpy(hist, block + (length - kTaps), sizeof(double) * kTaps);
    else
        std::memcpy(hist, line + length, sizeof(double) * kTaps);
}

static_assert(kNumEqBands == GraphicEQ7::kBands, "one chain setting for each band of the equaliser");

bool isEqBand(int index)
{
    return index >= kEqBand1Param && index <= kEqBand7Param;
}

// A switch turns on from 0.5; only a change of state counts, and a NaN is
// no state at all.
bool switchChanged(Relaxed<bool>& stored, double value)
{
    if (std::isnan(value))
        return false;
    const bool on = value >= 0.5;
    if (on == stored.load())
        return false;
    stored = on;
    return true;
}

// A level, gain or drive that is not finite would leave its block without
// usable coefficients: such a value is not taken.
bool numberChanged(Relaxed<double>& stored, double value)
{
    if (!std::isfinite(value) || value == stored)
        return false;
    stored = value;
    return true;
}

// Single passes the compiler turns into vector code: a select per sample,
// and four counts that advance side by side rather than one sum reordered.
void zeroNonFinite(double* x, int count)
{
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        x[i] = std::fabs(v) <= std::numeric_limits<double>::max() ? v : 0.0;
    }
}

bool allWithin(const double* x, int count, double limit)
{
    double outside[4] = {0.0, 0.0, 0.0, 0.0};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k)
            outside[k] += std::fabs(x[i + k]) <= limit ? 0.0 : 1.0;
    for (; i < count; ++i)
        outside[0] += std::fabs(x[i]) <= limit ? 0.0 : 1.0;
    return outside[0] + outside[1] + outside[2] + outside[3] == 0.0;
}

} // namespace

LWT::LWT()
    : params(), fs(0.0), upBuf(nullptr), upHist(), downHist(), factor(4), upBufLength(0), upBufCapacity(0),
      factorGain(4.0), clipLed(false), clipTimer(0.1), invFs(1.0 / 44100.0)
{
    master.SetState(1.0);

    noise.SetParameter(WhiteNoise::kEnabled, 1);
    noise.SetParameter(WhiteNoise::kAmpDb, -120);

    gainControl.SetParameter(GainControl::kMode, 0);
    gainControl.SetParameter(GainControl::kLevel, 0.5);

    // Fixed settings of the tubes and filters, through the blocks' own
    // setters in index order: on, gain, invert, knee, asymmetry, bias,
    // feedback, feedback level and frequency; on, type, frequency, Q, gain.
    preamp.SetParameters({true, 50.0, true, 0.7, 0.37, 0.0, true, -11.0, 1000.0});

    bassFilter.SetParameters({true, Filter::kLowShelf, 90.0, 0.7071, 0.0});
    midsFilter.SetParameters({true, Filter::kPeaking, 350.0, 1.414, 0.0});
    trebleFilter.SetParameters({true, Filter::kHighShelf, 1000.0, 0.7071, 0.0});

    power.SetParameters({true, 1.0, true, 0.95, 0.0, 0.0, false, -6.0, 650.0});

    eq.SetParameter(GraphicEQ7::kEnabled, 1);
    eq.SetParameter(GraphicEQ7::kMode, 2);
    for (int k = 0; k < GraphicEQ7::kBands; ++k)
        eq.SetParameter(GraphicEQ7::kBandGain0 + k, 0);
    eq.SetParameter(GraphicEQ7::kExtraFreq, 1000);
    eq.SetParameter(GraphicEQ7::kExtraQ, 1);
    eq.SetParameter(GraphicEQ7::kExtraGain, 0);
    eq.SetParameter(GraphicEQ7::kOutputGain, 0);

    brightFilter1.SetParameters({true, Filter::kLowPass, 1000.0, 0.7071, 0.0});
    brightFilter2.SetParameters({true, Filter::kLowPass, 1000.0, 0.7071, 0.0});
    deepFilter.SetParameters({true, Filter::kFirstOrderHighPass, 100.0, 1.0, 0.0});

    cabinet.SetParameter(LWTCabinet::kType, 0);
    cabinet.SetParameter(LWTCabinet::kEnabled, 1);

    // From rate 0 so that 44100 counts as a change.
    fs = 0.0;
    SetFs(44100.0);

    // Unset marks that differ from every initial value, so that each one
    // below reaches its block.
    params.masterEnable = false;
    params.gain = -1.0;
    params.boost = false;
    params.bass = -1.0;
    params.mids = -1.0;
    params.midFreq = -1.0;
    params.treble = -1.0;
    params.bright = false;
    params.deep = false;
    params.drive = -1.0;
    params.limiter = -1.0;
    params.eqEnable = false;
    for (Relaxed<double>& b : params.eqBand)
        b = -1.0;
    params.eqOutput = -1.0;
    params.cabinetSelect = -1;

    LWTParameters initial;
    initial.masterEnable = true;
    initial.gain = 0.1;
    initial.boost = true;
    initial.bass = 0.0;
    initial.mids = 0.0;
    initial.midFreq = 500.0;
    initial.treble = 0.0;
    initial.bright = true;
    initial.deep = true;
    initial.drive = 0.5;
    initial.limiter = 0.5;
    initial.eqEnable = true;
    for (double& b : initial.eqBand)
        b = 0.0;
    initial.eqOutput = 0.0;
    initial.cabinetSelect = 0;
    SetParameters(initial);

    // The buffer for a block of one sample.
    factor = 4;
    factorGain = 4.0;
    upBuf = new double[4]();
    upBufLength = 4;
    upBufCapacity = 4;
    for (int i = 0; i < kTaps; ++i) {
        upHist[i] = 0.0;
        downHist[i] = 0.0;
    }
    clipLed = false;
    clipTimer = 0.1;
}

LWT::~LWT()
{
    delete[] upBuf;
    upBuf = nullptr;
}

void LWT::SetParameter(int index, double value)
{
    if (isEqBand(index)) {
        const int k = index - kEqBand1Param;
        if (numberChanged(params.eqBand[k], value))
            eq.SetParameter(GraphicEQ7::kBandGain0 + k, value);
        return;
    }
    switch (index) {
    case kGainParam:
        if (!(value >= 0.0 && value <= 1.0) || !numberChanged(params.gain, value))
            return;
        gainControl.SetParameter(GainControl::kLevel, range(value, 0.02, 1.0));
        return;
    case kBoostParam:
        if (switchChanged(params.boost, value))
            preamp.SetParameter(Tube::kGainDb, params.boost ? 40.0 : 20.0);
        return;
    case kBassParam:
        if (numberChanged(params.bass, value))
            bassFilter.SetParameter(Filter::kGain, value);
        return;
    case kMidsParam:
        if (numberChanged(params.mids, value))
            midsFilter.SetParameter(Filter::kGain, value);
        return;
    case kMidFreqParam:
        // +inf is stored; the filter refuses it as above half the rate.
        if (value > 0.0 && value != params.midFreq) {
            params.midFreq = value;
            midsFilter.SetParameter(Filter::kFreq, value);
        }
        return;
    case kTrebleParam:
        if (numberChanged(params.treble, value))
            trebleFilter.SetParameter(Filter::kGain, value);
        return;
    case kBrightParam:
        if (switchChanged(params.bright, value)) {
            const double corner = params.bright ? 6000.0 : 2500.0;
            brightFilter1.SetParameter(Filter::kFreq, corner);
            brightFilter2.SetParameter(Filter::kFreq, corner);
        }
        return;
    case kDeepParam:
        if (switchChanged(params.deep, value))
            deepFilter.SetParameter(Filter::kFreq, params.deep ? 15.0 : 150.0);
        return;
    case kDriveParam:
        if (numberChanged(params.drive, value))
            power.SetParameter(Tube::kGainDb, value);
        return;
    case kLimiterParam:
        if (value >= 0.0 && value <= 1.0 && numberChanged(params.limiter, value))
            power.SetParameter(Tube::kKnee, value);
        return;
    case kEqEnableParam:
        if (switchChanged(params.eqEnable, value))
            eq.SetParameter(GraphicEQ7::kEnabled, params.eqEnable ? 1.0 : 0.0);
        return;
    case kEqOutputParam:
        if (numberChanged(params.eqOutput, value))
            eq.SetParameter(GraphicEQ7::kOutputGain, value);
        return;
    case kCabinetSelectParam: {
        // Range-tested before the conversion, which a huge value or a NaN
        // would make undefined.
        const double rounded = std::floor(value + 0.5);
        if (!(rounded >= 0.0 && rounded <= 2.0))
            return;
        const int c = static_cast<int>(rounded);
        if (c == params.cabinetSelect)
            return;
        params.cabinetSelect = c;
        if (c == 2) {
            cabinet.SetParameter(LWTCabinet::kEnabled, 0.0);
        } else {
            cabinet.SetParameter(LWTCabinet::kType, c);
            cabinet.SetParameter(LWTCabinet::kEnabled, 1.0);
        }
        return;
    }
    case kMasterEnableParam:
        if (switchChanged(params.masterEnable, value))
            master.SetState(params.masterEnable ? 1.0 : 0.0);
        return;
    default:
        return;
    }
}

double LWT::GetParameter(int index) const
{
    if (isEqBand(index))
        return params.eqBand[index - kEqBand1Param];
    switch (index) {
    case kGainParam: return params.gain;
    case kBoostParam: return params.boost ? 1.0 : 0.0;
    case kBassParam: return params.bass;
    case kMidsParam: return params.mids;
    case kMidFreqParam: return params.midFreq;
    case kTrebleParam: return params.treble;
    case kBrightParam: return params.bright ? 1.0 : 0.0;
    case kDeepParam: return params.deep ? 1.0 : 0.0;
    case kDriveParam: return params.drive;
    case kLimiterParam: return params.limiter;
    case kEqEnableParam: return params.eqEnable ? 1.0 : 0.0;
    case kEqOutputParam: return params.eqOutput;
    case kCabinetSelectParam: return static_cast<double>(params.cabinetSelect);
    case kMasterEnableParam: return params.masterEnable ? 1.0 : 0.0;
    case kClipLedParam: return clipLed ? 1.0 : 0.0;
    default: return 0.0;
    }
}

LWTParameters LWT::GetParameters() const
{
    LWTParameters p;
    p.masterEnable = params.masterEnable;
    p.gain = params.gain;
    p.boost = params.boost;
    p.bass = params.bass;
    p.mids = params.mids;
    p.midFreq = params.midFreq;
    p.treble = params.treble;
    p.bright = params.bright;
    p.deep = params.deep;
    p.drive = params.drive;
    p.limiter = params.limiter;
    p.eqEnable = params.eqEnable;
    for (int k = 0; k < kNumEqBands; ++k)
        p.eqBand[k] = params.eqBand[k];
    p.eqOutput = params.eqOutput;
    p.cabinetSelect = params.cabinetSelect;
    return p;
}

void LWT::SetParameters(const LWTParameters& p)
{
    SetParameter(kMasterEnableParam, p.masterEnable ? 1.0 : 0.0);
    SetParameter(kGainParam, p.gain);
    SetParameter(kBoostParam, p.boost ? 1.0 : 0.0);
    SetParameter(kBassParam, p.bass);
    SetParameter(kMidsParam, p.mids);
    SetParameter(kMidFreqParam, p.midFreq);
    SetParameter(kTrebleParam, p.treble);
    SetParameter(kBrightParam, p.bright ? 1.0 : 0.0);
    SetParameter(kDeepParam, p.deep ? 1.0 : 0.0);
    SetParameter(kDriveParam, p.drive);
    SetParameter(kLimiterParam, p.limiter);
    SetParameter(kEqEnableParam, p.eqEnable ? 1.0 : 0.0);
    for (int k = 0; k < kNumEqBands; ++k)
        SetParameter(kEqBand1Param + k, p.eqBand[k]);
    SetParameter(kEqOutputParam, p.eqOutput);
    SetParameter(kCabinetSelectParam, static_cast<double>(p.cabinetSelect));
}

void LWT::SetFs(double rate)
{
    // An infinite rate would leave every block without a usable rate.
    if (!(rate > 0.0) || !std::isfinite(rate) || rate == fs)
        return;
    fs = rate;
    invFs = 1.0 / rate;

    // The preamp is told the nominal oversampled rate of the class, whatever
    // the true one.
    const RateClass& rateClass = kRateClassTable[rateClassOf(rate)];
    factor = rateClass.factor;
    factorGain = factor;
    const double preampRate = rateClass.preampRate;

    master.SetFs(fs);
    gainControl.SetFs(fs);
    preamp.SetFs(preampRate);
    bassFilter.SetFs(fs);
    midsFilter.SetFs(fs);
    trebleFilter.SetFs(fs);
    power.SetFs(fs);
    eq.SetFs(fs);
    cabinet.SetFs(fs);
    deepFilter.SetFs(fs);
    brightFilter1.SetFs(fs);
    brightFilter2.SetFs(fs);
}

bool LWT::ResizeUpBuf(int n)
{
    if (n > upBufCapacity) {
        double* grown = new (std::nothrow) double[n];
        if (!grown)
            return false;
        delete[] upBuf;
        upBuf = grown;
        upBufCapacity = n;
    }
    upBufLength = n;
    return true;
}

void LWT::UpSample(const double* x, int count, double* out)
{
    if (count <= 0)
        return;
    const int L = factor;
    const double gain = factorGain;
    runWithHistory(upHist, x, count, count, 1, [&](const double* base, int b, int e) {
        Kernels::UpSample(L, us_filter, base, b, e, gain, out);
    });
}

void LWT::Decimate(const double* z, int count, double* y)
{
    if (count <= 0)
        return;
    // Output i reads z[i * L + L - 64] to z[i * L + L - 1].
    const int L = factor;
    runWithHistory(downHist, z, count * L, count, L, [&](const double* base, int b, int e) {
        Kernels::Decimate(L, us_filter, base, b, e, y);
    });
}

void LWT::DetectClip(const double* y, int count)
{
    // Only the last sample at or beyond the threshold matters: it lights the
    // indicator and restarts the hold, whatever came before it. A NaN fails
    // both comparisons and counts as quiet.
    int last = count - 1;
    while (last >= 0 && !(y[last] >= 0.75 || y[last] <= -0.75))
        --last;
    if (last >= 0) {
        clipLed = true;
        clipTimer = 0.0;
    }
    if (!clipLed)
        return;
    for (int i = last + 1; i < count; ++i) {
        clipTimer += invFs;
        if (clipTimer > 0.1) {
            clipLed = false;
            return;
        }
    }
}

void LWT::ToneToEqualiser(double* buffer, int count)
{
    if (SteadyToneToEqualiser(buffer, count))
        return;
    // Neighbouring filters still run side by side when steady.
    Filter* const toneStack[3] = {&bassFilter, &midsFilter, &trebleFilter};
    Filter::ProcessChain(toneStack, buffer, count);
    power.process(buffer, count);
    DetectClip(buffer, count);
    eq.process(buffer, count);
}

bool LWT::SteadyToneToEqualiser(double* buffer, int count)
{
    // The power tube's outputs, which the clip detection reads, go to the
    // oversampled buffer: the preamp is done with it.
    constexpr int kTone = 3;
    constexpr int kMost = kTone + GraphicEQ7::kStages;
    Filter* stages[kMost] = {&bassFilter, &midsFilter, &trebleFilter};
    int n = kTone;
    // Switched out, the equaliser does nothing; fading, it mixes.
    const SoftBypass& eqSwitch = eq.GetBypass();
    if (eqSwitch.IsActive()) {
        if (!eqSwitch.IsFullyIn())
            return false;
        for (int s = 0; s < GraphicEQ7::kStages; ++s)
            stages[n++] = &eq.Left(s);
    }
    TubeCurve curve;
    bool invert;
    if (!power.SteadyCurve(curve, invert))
        return false;
    BiquadCoefficients c[kMost];
    BiquadHistory h[kMost];
    if (!Filter::SteadyBanks(stages, n, c, h))
        return false;
    Kernels::ShapedChain(c, h, kTone, n, curve, invert, upBuf, buffer, count);
    Filter::EndSteadyBanks(stages, n, h, count);
    power.EndSteady(count);
    if (n > kTone)
        eq.EndSteady(count);
    DetectClip(upBuf, count);
    return true;
}

void LWT::CabinetToVoicing(double* buffer, int count)
{
    Filter* const voicing[3] = {&deepFilter, &brightFilter1, &brightFilter2};
    BiquadCoefficients c[3];
    BiquadHistory h[3];
    if (Filter::SteadyBanks(voicing, 3, c, h) && cabinet.ProcessThenChain(buffer, count, c, h, 3)) {
        Filter::EndSteadyBanks(voicing, 3, h, count);
        return;
    }
    cabinet.process(buffer, count);
    Filter::ProcessChain(voicing, buffer, count);
}

void LWT::process(double* buffer, int count)
{
    const int n = count * factor;
    if (n != upBufLength && !ResizeUpBuf(n)) {
        // No room for the preamp's oversampled block: silence rather than a
        // sudden jump to the unamplified input.
        for (int i = 0; i < count; ++i)
            buffer[i] = 0.0;
        return;
    }

    zeroNonFinite(buffer, count);
    if (!master.IsActive()) {
        clipLed = false;
        return;
    }
    master.senddry(buffer, count);

    noise.process(buffer, count);
    gainControl.process(buffer, count);

    UpSample(buffer, count, upBuf);
    preamp.process(upBuf, n);
    Decimate(upBuf, count, buffer);

    ToneToEqualiser(buffer, count);
    CabinetToVoicing(buffer, count);

    master.process(buffer, count);

    // Only filters driven into overflow get here; the hosts' floats would
    // turn such a sample infinite.
    if (!allWithin(buffer, count, std::numeric_limits<float>::max())) {
        std::fill(buffer, buffer + count, 0.0);
        ClearHistories();
    }
}

void LWT::ClearHistories()
{
    std::fill(upHist, upHist + kTaps, 0.0);
    std::fill(downHist, downHist + kTaps, 0.0);
    gainControl.ClearHistories();
    preamp.ClearHistories();
    bassFilter.ClearHistories();
    midsFilter.ClearHistories();
    trebleFilter.ClearHistories();
    power.ClearHistories();
    eq.ClearHistories();
    cabinet.ClearHistories();
    deepFilter.ClearHistories();
    brightFilter1.ClearHistories();
    brightFilter2.ClearHistories();
}
