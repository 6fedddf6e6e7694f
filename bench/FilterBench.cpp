#include "dsp/Filter.h"
#include "dsp/GraphicEQ7.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kBlock = 512;

std::vector<double> testSignal()
{
    std::vector<double> v(kBlock);
    unsigned s = 12345;
    for (double& x : v) {
        s = s * 1664525u + 1013904223u;
        x = (static_cast<double>(s >> 8) / 8388608.0) - 1.0;
    }
    return v;
}

void reportPerSample(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBlock);
    // The number is nanoseconds per sample (the console adds a stray "s" unit to
    // inverted rates; the JSON output carries the plain number).
    state.counters["ns_per_sample"] = benchmark::Counter(
        kBlock * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One filter, switched in, no change pending: bank curBank alone.
void BM_FilterSteady(benchmark::State& state)
{
    Filter f;
    f.SetParameters({true, 10, 1000.0, 1.0, 6.0});
    std::vector<double> buf = testSignal();
    for (int i = 0; i < 8; ++i)
        f.process(buf.data(), kBlock);
    for (auto _ : state) {
        f.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_FilterSteady);

// Both banks running: the fade weight is put back before every block, so each
// block stays on the fading path without recomputing coefficients.
void BM_FilterFading(benchmark::State& state)
{
    Filter f;
    f.SetParameters({true, 10, 1000.0, 1.0, 6.0});
    std::vector<double> buf = testSignal();
    f.process(buf.data(), kBlock);
    for (auto _ : state) {
        f.cross.fadeWeight = f.cross.startWeight;
        f.cross.fading = true;
        f.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_FilterFading);

// A change every block: the fade start with its coefficient computation included.
void BM_FilterChangeEveryBlock(benchmark::State& state)
{
    Filter f;
    std::vector<double> buf = testSignal();
    double gain = 0.0;
    for (auto _ : state) {
        gain = gain == 0.0 ? 3.0 : 0.0;
        f.cross.fading = false; // lets this block start a new fade
        f.SetParameter(Filter::kGain, gain);
        f.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_FilterChangeEveryBlock);

// Three steady filters in series (a tone stack's size), one after another and
// through the chain runner.
void BM_ThreeFiltersInTurn(benchmark::State& state)
{
    Filter f[3];
    for (int k = 0; k < 3; ++k)
        f[k].SetParameters({true, 10, 200.0 * (k + 1), 1.0, 3.0});
    std::vector<double> buf = testSignal();
    for (int i = 0; i < 8; ++i)
        for (Filter& x : f)
            x.process(buf.data(), kBlock);
    for (auto _ : state) {
        for (Filter& x : f)
            x.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_ThreeFiltersInTurn);

void BM_ThreeFiltersChained(benchmark::State& state)
{
    Filter f[3];
    for (int k = 0; k < 3; ++k)
        f[k].SetParameters({true, 10, 200.0 * (k + 1), 1.0, 3.0});
    Filter* const chain[3] = {&f[0], &f[1], &f[2]};
    std::vector<double> buf = testSignal();
    for (int i = 0; i < 8; ++i)
        Filter::ProcessChain(chain, buf.data(), kBlock);
    for (auto _ : state) {
        Filter::ProcessChain(chain, buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_ThreeFiltersChained);

// The equaliser's nine stages, steady.
void BM_GraphicEQ7Steady(benchmark::State& state)
{
    GraphicEQ7 eq;
    eq.SetParameter(GraphicEQ7::kMode, 2);
    eq.SetParameter(GraphicEQ7::kBandGain0 + 2, 4.0);
    std::vector<double> buf = testSignal();
    for (int i = 0; i < 8; ++i)
        eq.process(buf.data(), kBlock);
    for (auto _ : state) {
        eq.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    reportPerSample(state);
}
BENCHMARK(BM_GraphicEQ7Steady);

} // namespace
