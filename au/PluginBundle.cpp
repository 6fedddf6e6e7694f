/*
 * Finds the bundle from the address of its own code, so the result does not depend on which
 * program loaded it.
 */
#include "au/PluginBundle.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

std::string GetPluginBundlePath()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&GetPluginBundlePath), &info) || !info.dli_fname)
        return "";
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return "";
    std::string path = resolved;
    // Each pass drops the last component, so /a/B/Contents/arch/N ends as /a/B; a path too short
    // for that gives an empty result.
    for (int level = 0; level < 3; ++level) {
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return "";
        path.erase(slash);
    }
    return path;
}

CFBundleRef GetPluginBundle()
{
    // The first call's result is kept, a null one included.
    static CFBundleRef bundle = [] {
        const std::string path = GetPluginBundlePath();
        if (path.empty())
            return static_cast<CFBundleRef>(nullptr);
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true);
        CFBundleRef made = CFBundleCreate(kCFAllocatorDefault, url);
        CFRelease(url);
        return made;
    }();
    return bundle;
}
