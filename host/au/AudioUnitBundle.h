#pragma once

#include "platform/au/system/AUComponent.h"

#include <string>

// An Audio Unit bundle loaded as a host loads it: the component description
// from Contents/Info.plist, the shared object from Contents/x86_64-linux/,
// the entry the description names, registered with the Component Manager.
// The library stays loaded for the life of the process, as hosts keep it.
class AudioUnitBundle {
public:
    AudioUnitBundle() = default;
    ~AudioUnitBundle();
    AudioUnitBundle(const AudioUnitBundle&) = delete;
    AudioUnitBundle& operator=(const AudioUnitBundle&) = delete;

    // On failure returns false and sets error to one line.
    bool load(const std::string& bundlePath, std::string& error);

    AudioComponent component() const { return registered; }
    const AudioComponentDescription& description() const { return desc; }
    const std::string& name() const { return componentName; }
    const std::string& entryPoint() const { return entry; }
    const std::string& libraryPath() const { return library; }
    SInt64 version() const { return componentVersion; }

    static std::string fourChars(OSType code);
    // The shared object of the bundle at bundlePath as its Info.plist names
    // it, loaded for the life of the process (a second load of one already
    // loaded is the same); null with error set when it cannot be. library is
    // its path.
    static void* loadExecutable(const std::string& bundlePath, std::string& library, std::string& error);

private:
    AudioComponentDescription desc{};
    std::string componentName;
    std::string entry;
    std::string library;
    SInt64 componentVersion = 0;
    AudioComponent registered = nullptr;
};
