#pragma once

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "plugin/Effect.h"

#include <vector>

// The whole plug-in as a host runs it: created through its factory, driven
// through its AEffect alone (processReplacing), program 0, one input.
class PluginInstance {
    static AEffect* makeEffect(audioMasterCallback audioMaster)
    {
        return createEffectInstance(audioMaster)->getAeffect();
    }

    VstHost host;
    VstClient fx;

public:
    PluginInstance(float rate, int block, bool stereoOut = true)
        : fx(host.create(makeEffect)), in(block), left(block), right(stereoOut ? block : 0)
    {
        fx.open();
        fx.setSampleRate(rate);
        fx.setBlockSize(block);
        fx.resume();
        fx.setProgram(0);
    }
    ~PluginInstance() { fx.close(); }
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // One block from `in` into `left` (and `right`, unless mono).
    void run()
    {
        float* ins[2] = {in.data(), nullptr};
        float* outs[2] = {left.data(), right.empty() ? nullptr : right.data()};
        fx.processReplacing(ins, outs, static_cast<VstInt32>(in.size()));
    }

    std::vector<float> in, left, right;
};
