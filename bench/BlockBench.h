#pragma once

#include <benchmark/benchmark.h>

#include <vector>

// Items processed and the time per sample, for `samples` samples an iteration.
inline void countSamples(benchmark::State& state, int samples)
{
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["time_per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times a block on a fresh copy of `in` each iteration, after `warmBlocks`
// untimed blocks have carried it past its initial fades.
template <class Block>
void timeSteadyBlocks(benchmark::State& state, Block& block, const std::vector<double>& in, int warmBlocks)
{
    const int n = static_cast<int>(in.size());
    std::vector<double> buf(n);
    for (int i = 0; i < warmBlocks; ++i) {
        buf = in;
        block.process(buf.data(), n);
    }
    for (auto _ : state) {
        buf = in;
        block.process(buf.data(), n);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    countSamples(state, n);
}
