// The whole plug-in as a host runs it: processReplacing, program 0, mono input.
#include "BlockBench.h"
#include "PluginInstance.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The bass-line test tone of this file: two sines an octave apart.
void fillBass(PluginInstance& p, double rate, double amp, long& t)
{
    for (float& s : p.in) {
        const double x = static_cast<double>(t++) / rate;
        s = static_cast<float>(amp * (0.8 * std::sin(2.0 * M_PI * 55.0 * x) + 0.2 * std::sin(2.0 * M_PI * 110.0 * x)));
    }
}

void setCounters(benchmark::State& state, int block, double rate)
{
    countSamples(state, block);
    // Seconds of audio per second of processing.
    state.counters["realtime_factor"] =
        benchmark::Counter(block / rate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Plugin(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    PluginInstance p(static_cast<float>(rate), block);
    long t = 0;
    fillBass(p, rate, 0.5, t);
    // Past the initial fades, so the figure is the steady path.
    for (int i = 0; i < 400; ++i)
        p.run();
    for (auto _ : state) {
        p.run();
        benchmark::DoNotOptimize(p.left.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, block, rate);
}
BENCHMARK(BM_Plugin)
    ->ArgNames({"rate", "block"})
    ->Args({44100, 256})
    ->Args({48000, 256})
    ->Args({96000, 256})
    ->Args({192000, 256})
    ->Args({44100, 64})
    ->Args({44100, 1024});

// Denormals: a loud second, then silence; the cost of a silent block must not
// grow as the signal decays through the subnormal range. The argument is how
// many seconds of silence come before the measured blocks.
void BM_PluginSilenceAfterLoud(benchmark::State& state)
{
    const double rate = 44100.0;
    const int block = 256;
    PluginInstance p(static_cast<float>(rate), block);
    long t = 0;
    for (int i = 0; i < static_cast<int>(rate) / block; ++i) {
        fillBass(p, rate, 1.0, t);
        p.run();
    }
    std::fill(p.in.begin(), p.in.end(), 0.0f);
    const long silentBlocks = static_cast<long>(state.range(0) * rate / block);
    for (long i = 0; i < silentBlocks; ++i)
        p.run();
    for (auto _ : state) {
        p.run();
        benchmark::DoNotOptimize(p.left.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, block, rate);
}
BENCHMARK(BM_PluginSilenceAfterLoud)->ArgName("silent_seconds")->Arg(0)->Arg(2)->Arg(20)->Arg(120);

}  // namespace
