#pragma once

#include "platform/vst/AEffect.h"

#include <string>

// A VST 2.4 shared object, loaded as hosts load it, with its entry point:
// VSTPluginMain, else the older main. Unloaded by close() and when the object
// goes away, unless leaveLoaded() was called.
class VstLibrary {
public:
    VstLibrary() = default;
    ~VstLibrary();
    VstLibrary(const VstLibrary&) = delete;
    VstLibrary& operator=(const VstLibrary&) = delete;

    // On failure returns false and sets error to one line without a newline;
    // a library without an entry point is not kept loaded.
    bool open(const std::string& path, std::string& error);
    void close();
    // Keeps the code mapped for the rest of the process, as most hosts do.
    void leaveLoaded() { unloadAtEnd = false; }

    void* native() const { return handle; }
    VstEntry entry() const { return main; }
    void* symbol(const char* name) const;

private:
    void* handle = nullptr;
    VstEntry main = nullptr;
    bool unloadAtEnd = true;
};
