#pragma once

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"

#include <cstdint>

extern "C" AEffect* VSTPluginMain(audioMasterCallback audioMaster);

// Opens an instance through the entry point the way hosts do; closes it when
// it goes out of scope.
class FuzzPlugin {
public:
    FuzzPlugin();
    ~FuzzPlugin();
    FuzzPlugin(const FuzzPlugin&) = delete;
    FuzzPlugin& operator=(const FuzzPlugin&) = delete;

    AEffect* effect() const { return client.effect(); }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);
    // Runs one block of n samples of the given mono signal into both outputs;
    // aborts when any output sample is not finite and mustBeFinite is set.
    void run(const float* input, int n, bool mustBeFinite);

private:
    VstHost host;
    VstClient client;
};
