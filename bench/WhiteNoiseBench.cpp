/*
 * Times WhiteNoise::process at -120 dB on blocks of 64 and 512 samples; the buffer is zeroed once,
 * then each iteration reuses what the last one left.
 */
#include "dsp/WhiteNoise.h"

#include "BlockBench.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_WhiteNoise(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    WhiteNoise w;
    w.SetParameter(WhiteNoise::kAmpDb, -120.0);
    std::vector<double> buf(n, 0.0);
    for (auto _ : state) {
        w.process(buf.data(), n);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    countSamples(state, n);
}

} // namespace

BENCHMARK(BM_WhiteNoise)->Arg(64)->Arg(512);
