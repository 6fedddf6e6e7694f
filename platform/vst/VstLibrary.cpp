/*
 * Finds a plug-in's entry point through dlopen and dlsym. Once open() or close() returns, handle
 * and main are either both set or both null, so entry() can be tested alone.
 */
#include "platform/vst/VstLibrary.h"

#include <dlfcn.h>

VstLibrary::~VstLibrary()
{
    if (unloadAtEnd)
        close();
}

void VstLibrary::close()
{
    if (handle)
        dlclose(handle);
    handle = nullptr;
    main = nullptr;
}

bool VstLibrary::open(const std::string& path, std::string& error)
{
    // Runs even after leaveLoaded(), which only holds back the destructor: opening a second
    // library unloads the first, whether or not the new one loads.
    close();
    // A path without a slash would make dlopen search the library path instead.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    handle = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "cannot load plug-in '" + path + "': " + (why ? why : "unknown error");
        return false;
    }
    main = reinterpret_cast<VstEntry>(symbol("VSTPluginMain"));
    if (!main)
        main = reinterpret_cast<VstEntry>(symbol("main"));
    if (!main) {
        error = "'" + path + "' is not a VST 2.4 plug-in: it has no VSTPluginMain or main entry point";
        close();
        return false;
    }
    return true;
}

void* VstLibrary::symbol(const char* name) const
{
    return handle ? dlsym(handle, name) : nullptr;
}
