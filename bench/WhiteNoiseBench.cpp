#include "dsp/WhiteNoise.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_WhiteNoise(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    WhiteNoise w;
    w.SetParameter(3, -120.0);
    std::vector<double> buf(n, 0.0);
    for (auto _ : state) {
        w.process(buf.data(), n);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["time_per_sample"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_WhiteNoise)->Arg(64)->Arg(512);
