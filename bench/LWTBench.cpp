// The amp chain as a whole and stage by stage, at the host rates that select
// each oversampling factor: blocks of 256 over the built-in bass line, looped,
// program 0.
#include "dsp/LWT.h"
#include "host/BassLine.h"
#include "plugin/FactoryPrograms.h"
#include "plugin/ParameterTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBlock = 256;

// Program 0 mapped the way the plug-in maps it, through float like its records.
std::unique_ptr<LWT> makeChain(double fs)
{
    auto chain = std::make_unique<LWT>();
    chain->SetFs(fs);
    for (int i = 0; i < kNumParams; ++i)
        chain->SetParameter(i, toChainValue(i, static_cast<float>(kFactoryPrograms[0].values[i])));
    return chain;
}

// The built-in bass line, the one the comparison with the peer amp plays,
// in whole blocks.
std::vector<double> bassLine(double fs)
{
    const std::vector<float> line = BassLine::render(fs);
    return std::vector<double>(line.begin(), line.begin() + line.size() / kBlock * kBlock);
}

void setCounters(benchmark::State& state, double seconds, double fs)
{
    const double samples = static_cast<double>(state.iterations()) * kBlock;
    state.counters["ns_per_sample"] = seconds / samples * 1e9;
    state.counters["realtime_factor"] = samples / fs / seconds;
}

// The stages of LWT::process in their order; each benchmark runs them all, so
// every stage sees the signal it sees in the chain, and times one.
// The tone stack, the power tube, the clip detection and the equaliser run as
// one pass when they are steady, and so do the cabinet and the voicing
// filters, so each of those groups is timed together.
enum Stage { Noise, GainCircuit, UpSampler, Preamp, Decimator, ToneToEqualiser, CabinetToVoicing, kStages };
const char* const kStageNames[kStages] = {"noise",   "gain_control", "up_sampler",
                                          "preamp",  "decimator",    "tone_stack_power_tube_clip_equaliser",
                                          "cabinet_voicing"};

void runStages(LWT& c, double* x, int timed, double& seconds)
{
    const int n = kBlock * c.GetFactor();
    // The oversampled block, in place of the chain's own (which the tone
    // stage uses after the decimator).
    static std::vector<double> up;
    up.resize(static_cast<size_t>(n));
    for (int s = 0; s < kStages; ++s) {
        const auto start = std::chrono::steady_clock::now();
        switch (s) {
        case Noise: c.noise.process(x, kBlock); break;
        case GainCircuit: c.gainControl.process(x, kBlock); break;
        case UpSampler: c.UpSample(x, kBlock, up.data()); break;
        case Preamp: c.preamp.process(up.data(), n); break;
        case Decimator: c.Decimate(up.data(), kBlock, x); break;
        case ToneToEqualiser: c.ToneToEqualiser(x, kBlock); break;
        case CabinetToVoicing: c.CabinetToVoicing(x, kBlock); break;
        }
        benchmark::ClobberMemory();
        if (s == timed)
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
}

// Runs `body` over the bass line past the start-up fades, then times it.
template <class Body>
void runTimed(benchmark::State& state, double fs, LWT& chain, Body&& body)
{
    const std::vector<double> input = bassLine(fs);
    const int blocks = static_cast<int>(input.size()) / kBlock;
    std::vector<double> work(kBlock);
    for (int b = 0; b < blocks; ++b) {
        std::copy(input.begin() + b * kBlock, input.begin() + (b + 1) * kBlock, work.begin());
        chain.process(work.data(), kBlock);
    }
    int b = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        std::copy(input.begin() + b * kBlock, input.begin() + (b + 1) * kBlock, work.begin());
        const double before = seconds;
        body(work.data(), seconds);
        state.SetIterationTime(seconds - before);
        benchmark::DoNotOptimize(work.data());
        if (++b == blocks)
            b = 0;
    }
    setCounters(state, seconds, fs);
}

void BM_LWTChain(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    auto chain = makeChain(fs);
    runTimed(state, fs, *chain, [&](double* x, double& seconds) {
        const auto start = std::chrono::steady_clock::now();
        chain->process(x, kBlock);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
}

// ns per host sample spent in one stage; the preamp's figure includes its
// oversampling factor (4 at 44100 and 48000, 2 at 96000, 1 at 192000).
void BM_LWTStage(benchmark::State& state)
{
    const double fs = static_cast<double>(state.range(0));
    const int stage = static_cast<int>(state.range(1));
    state.SetLabel(kStageNames[stage]);
    auto chain = makeChain(fs);
    runTimed(state, fs, *chain, [&](double* x, double& seconds) { runStages(*chain, x, stage, seconds); });
}

void stageArgs(benchmark::internal::Benchmark* b)
{
    for (int rate : {44100, 48000, 96000, 192000})
        for (int s = 0; s < kStages; ++s)
            b->Args({rate, s});
}

}  // namespace

BENCHMARK(BM_LWTChain)->ArgName("rate")->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// A fixed count of blocks: each iteration runs the whole chain, and the cheap
// stages would otherwise need millions of them to fill the minimum time.
BENCHMARK(BM_LWTStage)->ArgNames({"rate", "stage"})->Apply(stageArgs)->UseManualTime()->Iterations(4000)->Unit(benchmark::kMicrosecond);
