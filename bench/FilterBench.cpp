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

void reportPerSample(benchmark::State& state, int samples = kBlock)
{
    state.SetItemsProcessed(state.iterations() * samples);
    // The number is nanoseconds per sample (the console adds a stray "s" unit to
    // inverted rates; the JSON output carries the plain number).
    state.counters["ns_per_sample"] = benchmark::Counter(
        samples * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// One change of the gain and the whole 31 ms crossfade it starts, in blocks
// that end with the fade: its coefficient computation and both banks running.
void BM_FilterCrossfade(benchmark::State& state)
{
    Filter f;
    f.SetParameters({true, Filter::kPeaking, 1000.0, 1.0, 6.0});
    std::vector<double> buf = testSignal();
    for (int i = 0; i < 8; ++i)
        f.process(buf.data(), kBlock);
    // 1368 samples at 44100 Hz, in three blocks.
    const int fade = 1368;
    std::vector<double> longBuf(fade);
    for (int i = 0; i < fade; ++i)
        longBuf[i] = buf[i % kBlock];
    double gain = 6.0;
    for (auto _ : state) {
        gain = gain == 6.0 ? 3.0 : 6.0;
        f.SetParameter(Filter::kGain, gain);
        for (int i = 0; i < fade; i += fade / 3)
            f.process(longBuf.data() + i, fade / 3);
        benchmark::DoNotOptimize(longBuf.data());
    }
    reportPerSample(state, fade);
}
BENCHMARK(BM_FilterCrossfade);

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
