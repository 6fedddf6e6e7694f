/*
 * Hosts one plug-in instance for fuzzing, opened by the constructor and suspended and closed by
 * the destructor. Each run processes one block and aborts on a broken output, which the fuzzer
 * sees as a crash.
 */
#include "fuzz/FuzzHost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

FuzzPlugin::FuzzPlugin() : client(host.create(VSTPluginMain))
{
    if (!client)
        std::abort();
    client.open();
}

FuzzPlugin::~FuzzPlugin()
{
    client.suspend();
    client.close();
}

VstIntPtr FuzzPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return client.dispatch(opcode, index, value, ptr, opt);
}

void FuzzPlugin::run(const float* input, int n, bool mustBeFinite)
{
    // Separate buffers with a guard past the end, so a write beyond n shows.
    std::vector<float> in(input, input + n);
    // For n = 64, element 64 must still hold 7 afterwards.
    std::vector<float> left(n + 1, 7.0f), right(n + 1, 7.0f);
    float* ins[2] = {in.data(), nullptr};
    float* outs[2] = {left.data(), right.data()};
    client.processReplacing(ins, outs, n);
    if (left[n] != 7.0f || right[n] != 7.0f)
        std::abort();
    if (!mustBeFinite)
        return;
    for (int k = 0; k < n; ++k) {
        // The right channel needs no finite test of its own, as it must equal a finite left one.
        if (!std::isfinite(left[k]) || left[k] != right[k]) {
            std::fprintf(stderr, "output %d is %g\n", k, static_cast<double>(left[k]));
            std::abort();
        }
    }
}
