#include "host/VstPlugin.h"

VstPlugin::VstPlugin()
{
    host.answers.processLevel = kVstProcessLevelOffline;
    host.answers.vendor = "Lowtide";
    host.answers.product = "lowtide-host";
    host.answers.vendorVersion = 1000;
}

VstPlugin::~VstPlugin()
{
    unload();
}

void VstPlugin::unload()
{
    if (fx) {
        suspend();
        fx.close();
    }
    library.close();
}

bool VstPlugin::load(const std::string& path, float sampleRate, int blockSize, std::string& error)
{
    unload();
    host.answers.sampleRate = sampleRate;
    host.answers.blockSize = blockSize;
    if (!library.open(path, error))
        return false;
    AEffect* effect = nullptr;
    switch (host.start(library.entry(), effect)) {
    case VstHost::Start::started:
        break;
    case VstHost::Start::refused:
        error = "plug-in '" + path + "' refused to start (its entry point returned no effect)";
        break;
    case VstHost::Start::wrongMagic:
        // Not an effect we can talk to: it is never called again.
        error = "'" + path + "' is not a VST 2.4 plug-in: its effect has the wrong magic number";
        break;
    case VstHost::Start::noDispatcher:
        error = "plug-in '" + path + "' has no dispatcher";
        break;
    }
    if (!effect) {
        unload();
        return false;
    }
    fx = VstClient(effect);
    fx.open();
    fx.setSampleRate(sampleRate);
    fx.setBlockSize(blockSize);
    return true;
}

void VstPlugin::resume()
{
    if (fx && !resumed) {
        fx.resume();
        resumed = true;
    }
}

void VstPlugin::suspend()
{
    if (fx && resumed) {
        fx.suspend();
        resumed = false;
    }
}
