#include "dsp/LWTCabinet.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Cost of the cabinet per sample at 44100 Hz, by block length: one-sample
// blocks take the plain path, longer ones mostly the grouped one.
void BM_LWTCabinet44100(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    LWTCabinet cab;
    cab.SetFs(44100.0);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> buf(block);
    for (double& x : buf)
        x = d(gen);
    // Keep the signal bounded: the response has unit energy and a gain below 4,
    // and the output factor brings it back under 1.3 per pass; refill anyway.
    std::vector<double> fresh = buf;
    for (auto _ : state) {
        buf = fresh;
        cab.process(buf.data(), block);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * block,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LWTCabinet44100)->Arg(1)->Arg(64)->Arg(512);

} // namespace
