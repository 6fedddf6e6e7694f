#include "dsp/LWT.h"
#include "dsp/ParameterMapping.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The first factory program ("Bass Grimsel") in the chain's units, as the
// plug-in maps its host values; the values pass through float like the
// program records.
void applyFirstProgram(LWT& chain)
{
    const float v[20] = {0.405f,  0.0f,    0.785f,  0.815f, 0.55f,   0.84f,   1.0f,    1.0f,    0.74f,   0.43f,
                         1.0f,    0.8194f, 0.8194f, 0.5417f, 0.375f, 0.4167f, 0.6806f, 0.7083f, 0.4167f, 1.0f};
    chain.SetParameter(0, v[0]);
    chain.SetParameter(1, v[1]);
    chain.SetParameter(2, range(v[2], -15, 15));
    chain.SetParameter(3, range(v[3], -12, 12));
    chain.SetParameter(4, rangeLog(v[4], 40, 4000));
    chain.SetParameter(5, range(v[5], -15, 15));
    chain.SetParameter(6, v[6]);
    chain.SetParameter(7, v[7]);
    chain.SetParameter(8, range(v[8], -25, 15));
    chain.SetParameter(9, v[9]);
    chain.SetParameter(10, v[10]);
    for (int i = 11; i <= 17; ++i)
        chain.SetParameter(i, range(v[i], -15, 15));
    chain.SetParameter(18, range(v[18], -12, 12));
    chain.SetParameter(19, 3 - position(v[19], 3));
}

// The whole chain over a looping bass line, blocks of 256, at the rate given
// as the argument. Reports nanoseconds per sample and the real-time factor
// (seconds of audio per second of processing).
void BM_LWTChain(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    const int block = 256;
    auto chain = std::make_unique<LWT>();
    chain->SetFs(fs);
    applyFirstProgram(*chain);

    const double pi = std::acos(-1.0);
    const int blocks = static_cast<int>(fs) / block;
    std::vector<double> input(static_cast<size_t>(blocks) * block);
    for (size_t i = 0; i < input.size(); ++i) {
        const double t = i / fs;
        const double f = (i / (input.size() / 4)) % 2 ? 55.0 : 41.2;
        input[i] = 0.5 * std::sin(2 * pi * f * t) + 0.15 * std::sin(4 * pi * f * t);
    }

    // Past the start-up fades, so that the steady paths are measured.
    std::vector<double> work(block);
    for (int b = 0; b < blocks; ++b) {
        std::copy(input.begin() + b * block, input.begin() + (b + 1) * block, work.begin());
        chain->process(work.data(), block);
    }

    // Timed by hand so that the counters come out as plain numbers.
    int b = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        std::copy(input.begin() + b * block, input.begin() + (b + 1) * block, work.begin());
        const auto start = std::chrono::steady_clock::now();
        chain->process(work.data(), block);
        const auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
        const double elapsed = std::chrono::duration<double>(stop - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        if (++b == blocks)
            b = 0;
    }

    const double samples = static_cast<double>(state.iterations()) * block;
    state.counters["ns_per_sample"] = seconds / samples * 1e9;
    state.counters["realtime_factor"] = samples / fs / seconds;
}

} // namespace

BENCHMARK(BM_LWTChain)->Arg(44100)->Arg(48000)->Arg(96000)->UseManualTime()->Unit(benchmark::kMicrosecond);
