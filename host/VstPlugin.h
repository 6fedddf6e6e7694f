#pragma once

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "platform/vst/VstLibrary.h"

#include <memory>
#include <string>

// One VST 2.4 plug-in loaded from a shared object the way hosts load it: the
// library and its entry point, the magic check, then open, sample rate and
// block size. The object suspends and closes the plug-in and unloads the
// library when it goes away.
class VstPlugin {
public:
    // The plug-in reports to a host of the object's own.
    VstPlugin();
    // The plug-in reports to host, which must outlive the object.
    explicit VstPlugin(VstHost& host);
    ~VstPlugin();
    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    // On failure returns false and sets error to one line without a newline.
    bool load(const std::string& path, float sampleRate, int blockSize, std::string& error);

    AEffect* effect() const { return fx.effect(); }
    VstClient& client() { return fx; }

    // A program by number or by name; false with the reason when there is none such.
    bool selectProgram(const std::string& program, std::string& error);

    // Each only when the plug-in is in the other state.
    void resume();
    void suspend();

private:
    void unload();

    VstLibrary library;
    std::unique_ptr<VstHost> ownHost;
    VstHost& host;
    VstClient fx;
    bool resumed = false;
};
