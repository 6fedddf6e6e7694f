#include "dsp/GainControl.h"

#include "BlockBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_GainControl(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    GainControl g;
    g.SetParameter(GainControl::kMode, mode);
    g.SetParameter(GainControl::kLevel, 0.7);
    std::vector<double> in(n);
    for (int i = 0; i < n; ++i)
        in[i] = 0.5 * std::sin(0.01 * i);
    timeSteadyBlocks(state, g, in, 64);
}

} // namespace

// Mode 0 is what the chain runs; mode 3 is of the highest order.
BENCHMARK(BM_GainControl)->Args({64, 0})->Args({512, 0})->Args({512, 3});
