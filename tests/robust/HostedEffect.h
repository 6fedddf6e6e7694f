#pragma once

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "plugin/Effect.h"

#include <vector>

// One plug-in instance with host-owned stereo buffers, driven like a host
// does through its AEffect; fx is the object behind it, for the calls an
// adapter or the editor makes directly.
class HostedEffect {
public:
    explicit HostedEffect(int capacity = 8192)
        : client(host.create(make)),
          fx(static_cast<AudioEffect*>(client.effect()->object)),
          in(capacity),
          left(capacity),
          right(capacity)
    {
        client.open();
    }
    ~HostedEffect() { client.close(); }
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    void setRate(float rate)
    {
        client.suspend();
        client.setSampleRate(rate);
        client.resume();
    }

    // Processes in[0..n) into left and right.
    void run(int n)
    {
        float* ins[2] = {in.data(), nullptr};
        float* outs[2] = {left.data(), right.data()};
        client.processReplacing(ins, outs, n);
    }

    VstHost host;
    VstClient client;
    AudioEffect* fx;
    std::vector<float> in, left, right;

private:
    static AEffect* make(audioMasterCallback audioMaster) { return createEffectInstance(audioMaster)->getAeffect(); }
};
