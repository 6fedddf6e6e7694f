#include "host/VstPlugin.h"

#include <dlfcn.h>

#include <cstring>

float VstPlugin::hostSampleRate = 44100.0f;
int VstPlugin::hostBlockSize = 512;

namespace {

typedef AEffect* (*PluginEntry)(audioMasterCallback);

// Host callback opcodes this host answers beyond the ones plug-ins send to us.
enum {
    kGetTime = 7,
    kGetSampleRate = 16,
    kGetBlockSize = 17,
    kGetCurrentProcessLevel = 23,
    kGetVendorString = 32,
    kGetProductString = 33,
    kGetVendorVersion = 34,
    kCanDo = 37,
};

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return 2400;
    case kGetSampleRate:
        return static_cast<VstIntPtr>(VstPlugin::hostSampleRate);
    case kGetBlockSize:
        return VstPlugin::hostBlockSize;
    case kGetCurrentProcessLevel:
        return 4;  // offline rendering
    case kGetVendorString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "Lowtide");
        return ptr ? 1 : 0;
    case kGetProductString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "lowtide-host");
        return ptr ? 1 : 0;
    case kGetVendorVersion:
        return 1000;
    default:
        // Automation, idle, edits, time info, capability queries: nothing to do offline.
        return 0;
    }
}

// Plug-ins are asked to keep to their field widths; a generous, zeroed buffer
// with a forced terminator survives those that do not.
constexpr std::size_t kTextBuffer = 512;

}  // namespace

VstPlugin::~VstPlugin()
{
    unload();
}

void VstPlugin::unload()
{
    if (aeffect) {
        suspend();
        dispatch(effClose);
        aeffect = nullptr;
    }
    if (library) {
        dlclose(library);
        library = nullptr;
    }
}

bool VstPlugin::load(const std::string& path, float sampleRate, int blockSize, std::string& error)
{
    unload();
    hostSampleRate = sampleRate;
    hostBlockSize = blockSize;

    // A path without a slash would make dlopen search the library path instead.
    std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    library = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown error");
        return false;
    }
    auto entry = reinterpret_cast<PluginEntry>(dlsym(library, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<PluginEntry>(dlsym(library, "main"));
    if (!entry) {
        error = "'" + path + "' is not a VST 2.4 plug-in: it has no VSTPluginMain or main entry point";
        unload();
        return false;
    }
    AEffect* candidate = entry(hostCallback);
    if (!candidate) {
        error = "plug-in '" + path + "' refused to start (its entry point returned no effect)";
        unload();
        return false;
    }
    if (candidate->magic != kEffectMagic) {
        error = "'" + path + "' is not a VST 2.4 plug-in: its effect has the wrong magic number";
        // Not an effect we can talk to: never call into it again.
        unload();
        return false;
    }
    if (!candidate->dispatcher) {
        error = "plug-in '" + path + "' has no dispatcher";
        unload();
        return false;
    }
    aeffect = candidate;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    return true;
}

VstIntPtr VstPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return aeffect ? aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt) : 0;
}

void VstPlugin::resume()
{
    if (aeffect && !resumed) {
        dispatch(effMainsChanged, 0, 1);
        resumed = true;
    }
}

void VstPlugin::suspend()
{
    if (aeffect && resumed) {
        dispatch(effMainsChanged, 0, 0);
        resumed = false;
    }
}

void VstPlugin::process(float** inputs, float** outputs, int frames)
{
    if (aeffect && aeffect->processReplacing)
        aeffect->processReplacing(aeffect, inputs, outputs, frames);
}

std::string VstPlugin::text(VstInt32 opcode, VstInt32 index, VstIntPtr value)
{
    char buffer[kTextBuffer] = {};
    dispatch(opcode, index, value, buffer);
    buffer[kTextBuffer - 1] = 0;
    return buffer;
}

std::string VstPlugin::effectName() { return text(effGetEffectName); }
std::string VstPlugin::vendorString() { return text(effGetVendorString); }
std::string VstPlugin::productString() { return text(effGetProductString); }
int VstPlugin::vendorVersion() { return static_cast<int>(dispatch(effGetVendorVersion)); }
int VstPlugin::vstVersion() { return static_cast<int>(dispatch(effGetVstVersion)); }
int VstPlugin::category() { return static_cast<int>(dispatch(effGetPlugCategory)); }
std::string VstPlugin::parameterName(int index) { return text(effGetParamName, index); }
std::string VstPlugin::parameterLabel(int index) { return text(effGetParamLabel, index); }
std::string VstPlugin::parameterDisplay(int index) { return text(effGetParamDisplay, index); }

float VstPlugin::parameter(int index)
{
    return aeffect && aeffect->getParameter ? aeffect->getParameter(aeffect, index) : 0.0f;
}

void VstPlugin::setParameter(int index, float value)
{
    if (aeffect && aeffect->setParameter)
        aeffect->setParameter(aeffect, index, value);
}

std::string VstPlugin::programName(int index)
{
    char buffer[kTextBuffer] = {};
    if (dispatch(effGetProgramNameIndexed, index, 0, buffer)) {
        buffer[kTextBuffer - 1] = 0;
        return buffer;
    }
    // Plug-ins without indexed names: visit the program, read its name, go back.
    const int current = program();
    setProgram(index);
    std::string name = text(effGetProgramName);
    setProgram(current);
    return name;
}

void VstPlugin::setProgram(int index)
{
    dispatch(effSetProgram, 0, index);
}

int VstPlugin::program()
{
    return static_cast<int>(dispatch(effGetProgram));
}
