#pragma once

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "platform/vst/VstLibrary.h"

#include <string>

// One VST 2.4 plug-in loaded from a shared object the way hosts load it: the
// library and its entry point, the magic check, then open, sample rate and
// block size. The object suspends and closes the plug-in and unloads the
// library when it goes away.
class VstPlugin {
public:
    VstPlugin();
    ~VstPlugin();
    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    // On failure returns false and sets error to one line without a newline.
    bool load(const std::string& path, float sampleRate, int blockSize, std::string& error);

    AEffect* effect() const { return fx.effect(); }
    VstClient& client() { return fx; }

    // Each only when the plug-in is in the other state.
    void resume();
    void suspend();

private:
    void unload();

    VstLibrary library;
    VstHost host;
    VstClient fx;
    bool resumed = false;
};
