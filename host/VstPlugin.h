#pragma once

#include "platform/vst/AEffect.h"

#include <string>

// One VST 2.4 plug-in loaded from a shared object the way hosts load it:
// dlopen, the entry point (VSTPluginMain, else main), the magic check, then
// open, sample rate and block size. The object closes the plug-in and unloads
// the library when it goes away.
class VstPlugin {
public:
    VstPlugin() = default;
    ~VstPlugin();
    VstPlugin(const VstPlugin&) = delete;
    VstPlugin& operator=(const VstPlugin&) = delete;

    // On failure returns false and sets error to one line without a newline.
    bool load(const std::string& path, float sampleRate, int blockSize, std::string& error);

    AEffect* effect() const { return aeffect; }

    void resume();   // effMainsChanged(1)
    void suspend();  // effMainsChanged(0)
    void process(float** inputs, float** outputs, int frames);

    std::string effectName();
    std::string vendorString();
    std::string productString();
    int vendorVersion();
    int vstVersion();
    int category();

    std::string parameterName(int index);
    std::string parameterLabel(int index);
    std::string parameterDisplay(int index);
    float parameter(int index);
    void setParameter(int index, float value);

    int programCount() const { return aeffect ? aeffect->numPrograms : 0; }
    std::string programName(int index);
    void setProgram(int index);
    int program();

    static float hostSampleRate;
    static int hostBlockSize;

private:
    std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0);
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0);
    void unload();

    void* library = nullptr;
    AEffect* aeffect = nullptr;
    bool resumed = false;
};
