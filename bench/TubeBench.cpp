#include "dsp/Tube.h"

#include "BlockBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A bass-like signal that drives the curve through both arcs and its straight part.
std::vector<double> drive(int n, double fs, double amp)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = amp * std::sin(2.0 * M_PI * 55.0 * i / fs) + 0.3 * amp * std::sin(2.0 * M_PI * 440.0 * i / fs);
    return x;
}

void runTube(benchmark::State& state, double fs, bool feedback, double gainDb, double amp)
{
    const int n = static_cast<int>(state.range(0));
    Tube t;
    t.SetFs(fs);
    t.SetParameter(Tube::kKnee, 0.7);
    t.SetParameter(Tube::kAsymmetry, 0.37);
    t.SetParameter(Tube::kFeedback, feedback ? 1.0 : 0.0);
    t.SetParameter(Tube::kFeedbackLevel, -11.0);
    t.SetParameter(Tube::kGainDb, gainDb);
    // Past the initial crossfade, so the figure is the steady path.
    timeSteadyBlocks(state, t, drive(n, fs, amp), 64);
}

void BM_TubeFeedback176400(benchmark::State& state)
{
    runTube(state, 176400.0, true, 40.0, 0.05);
}

void BM_TubeNoFeedback44100(benchmark::State& state)
{
    runTube(state, 44100.0, false, 6.0, 0.8);
}

// One change of the gain and the whole crossfade it starts, in blocks of the
// given length: both banks run for every sample, and each iteration computes
// one new bank.
void BM_TubeFeedbackFading176400(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Tube t;
    t.SetFs(176400.0);
    t.SetParameter(Tube::kGainDb, 40.0);
    const std::vector<double> in = drive(n, 176400.0, 0.05);
    std::vector<double> buf(n);
    // Past the initial fade; then the length of one fade.
    for (int i = 0; i < 64; ++i) {
        buf = in;
        t.process(buf.data(), n);
    }
    double gainDb = 40.0;
    auto change = [&] {
        gainDb = gainDb == 40.0 ? 39.0 : 40.0;
        t.SetParameter(Tube::kGainDb, gainDb);
        int blocks = 0;
        do {
            buf = in;
            t.process(buf.data(), n);
            ++blocks;
        } while (t.IsFading());
        return blocks;
    };
    const int blocksPerFade = change();
    for (auto _ : state) {
        change();
        benchmark::DoNotOptimize(buf.data());
    }
    countSamples(state, blocksPerFade * n);
}

} // namespace

BENCHMARK(BM_TubeFeedback176400)->Arg(256)->Arg(2048);
BENCHMARK(BM_TubeNoFeedback44100)->Arg(64)->Arg(512);
BENCHMARK(BM_TubeFeedbackFading176400)->Arg(2048);
