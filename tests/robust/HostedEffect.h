#pragma once

#include "plugin/Effect.h"

#include <memory>
#include <vector>

// One plug-in instance with host-owned stereo buffers, driven like a host does.
class HostedEffect {
public:
    static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
    {
        return opcode == audioMasterVersion ? 2400 : 0;
    }

    explicit HostedEffect(int capacity = 8192)
        : fx(createEffectInstance(callback)), in(capacity), left(capacity), right(capacity)
    {
        fx->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    }

    void setRate(float rate)
    {
        fx->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        fx->dispatcher(effSetSampleRate, 0, 0, nullptr, rate);
        fx->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    }

    // Processes in[0..n) into left and right.
    void run(int n)
    {
        float* ins[2] = {in.data(), nullptr};
        float* outs[2] = {left.data(), right.data()};
        fx->processReplacing(ins, outs, n);
    }

    std::unique_ptr<AudioEffect> fx;
    std::vector<float> in, left, right;
};
