#include "platform/gui/CBundle.h"

#include <dlfcn.h>
#include <stdlib.h>

namespace VSTGUI {
BundleRef gBundleRef = nullptr;

std::string getBundlePath()
{
    return gBundleRef ? gBundleRef->getPath() : std::string();
}
}  // namespace VSTGUI

std::string CBundle::threeLevelsAbove(const std::string& file)
{
    std::string path = file;
    for (int level = 0; level < 3; ++level) {
        std::string::size_type slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return std::string();
        path.erase(slash == 0 ? 1 : slash);
        if (path == "/" && level < 2)
            return std::string();
    }
    return path;
}

std::string CBundle::locate()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&CBundle::locate), &info) || !info.dli_fname)
        return std::string();
    std::string file = info.dli_fname;
    // A relative name is relative to the working directory the host started in.
    if (file.empty() || file[0] != '/') {
        char* resolved = realpath(info.dli_fname, nullptr);
        if (!resolved)
            return std::string();
        file = resolved;
        free(resolved);
    }
    return threeLevelsAbove(file);
}
