/*
 * Times one effect on stereo float blocks of 64, 512 and 4096 frames.
 */
#include "plugin/Effect.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

// One stereo block through the AEffect entry, as a host sends it.
void processReplacingStereo(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Effect effect(host);
    AEffect* e = effect.getAeffect();
    std::vector<float> l(n, 0.1f), r(n, -0.05f), outL(n), outR(n);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    for (auto _ : state) {
        e->processReplacing(e, in, out, n);
        // Makes the compiler treat the output as used, so the processing is not removed.
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
    }
    // An item is one stereo frame: a block of 64 counts 64, though it holds 128 input values.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(processReplacingStereo)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
