/*
 * Carries one plug-in through its life: library opened, entry point started, effect wrapped in a
 * client, then programs chosen and processing switched on and off. The host's answers are filled
 * in before the entry point runs. The resumed flag pairs each resume with one suspend, and unload
 * uses the same path for a reload, a failed load and destruction.
 */
#include "host/VstPlugin.h"

#include "host/CommandLine.h"

namespace {

void introduce(VstHost& host)
{
    host.answers.vendor = "Lowtide";
    host.answers.product = "lowtide-host";
    host.answers.vendorVersion = 1000;
}

}  // namespace

// ownHost is declared before host in the class, so the reference binds to an object that already
// exists.
VstPlugin::VstPlugin() : ownHost(new VstHost), host(*ownHost)
{
    // Its own host renders files.
    host.answers.processLevel = kVstProcessLevelOffline;
    introduce(host);
}

VstPlugin::VstPlugin(VstHost& host) : host(host)
{
    introduce(host);
}

VstPlugin::~VstPlugin()
{
    unload();
}

void VstPlugin::unload()
{
    // The plug-in's code lives in the library, so it is suspended and closed before the library
    // goes.
    if (fx) {
        suspend();
        fx.close();
    }
    library.close();
}

bool VstPlugin::load(const std::string& path, float sampleRate, int blockSize, std::string& error)
{
    unload();
    // Set before the start below, because a plug-in may question its host from within its entry
    // point.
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

bool VstPlugin::selectProgram(const std::string& program, std::string& error)
{
    const int count = fx.effect()->numPrograms;
    long number = 0;
    // A number is tried first and never falls back to a name: with 8 programs "7" selects the
    // last, while "8" fails even if a program is called that.
    if (parseInt(program, number)) {
        if (number < 0 || number >= count) {
            error = "program " + program + " is out of range (the plug-in has " + std::to_string(count) +
                    " programs)";
            return false;
        }
        fx.setProgram(static_cast<int>(number));
        return true;
    }
    for (int i = 0; i < count; ++i) {
        if (fx.programName(i) == program) {
            fx.setProgram(i);
            return true;
        }
    }
    error = "unknown program '" + program + "'";
    return false;
}
