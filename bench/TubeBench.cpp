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
    t.SetParameter(3, 0.7);
    t.SetParameter(4, 0.37);
    t.SetParameter(6, feedback ? 1.0 : 0.0);
    t.SetParameter(7, -11.0);
    t.SetParameter(9, gainDb);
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

// A block that keeps crossfading: both banks run for every sample.
void BM_TubeFeedbackFading176400(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Tube t;
    t.SetFs(176400.0);
    const std::vector<double> in = drive(n, 176400.0, 0.05);
    std::vector<double> buf(n);
    double gainDb = 40.0;
    for (auto _ : state) {
        state.PauseTiming();
        gainDb = gainDb == 40.0 ? 39.0 : 40.0;
        t.SetParameter(9, gainDb);
        t.xfade.fading = false;
        buf = in;
        state.ResumeTiming();
        t.process(buf.data(), n);
        benchmark::DoNotOptimize(buf.data());
    }
    countSamples(state, n);
}

} // namespace

BENCHMARK(BM_TubeFeedback176400)->Arg(256)->Arg(2048);
BENCHMARK(BM_TubeNoFeedback44100)->Arg(64)->Arg(512);
BENCHMARK(BM_TubeFeedbackFading176400)->Arg(2048);
