/*
 * Keeps one bundle reference shared by the callers and turns it into paths. rememberBundle creates
 * the object when there is none and otherwise adds a reference; forgetBundle drops one, so the two
 * calls must be paired. The path getters read the same global under the same mutex. A new bundle's
 * directory comes from locate, which asks the dynamic loader for the code file's name and passes
 * it to threeLevelsAbove.
 */
#include "platform/gui/CBundle.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <mutex>

namespace VSTGUI {
BundleRef gBundleRef = nullptr;

namespace {
// Editors are built and destroyed on whatever thread the host uses for it,
// several at once; the lookup and the release of the last reference must be
// one step. Never taken on the audio thread.
std::mutex& bundleMutex()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static std::mutex m;
    return m;
}
}  // namespace

#if LOWTIDE_AU_BUILD

std::string getBundlePath()
{
    std::lock_guard<std::mutex> lock(bundleMutex());
    CFURLRef url = gBundleRef ? CFBundleCopyBundleURL(gBundleRef) : nullptr;
    if (!url)
        return std::string();
    UInt8 path[PATH_MAX];
    const bool known = CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    CFRelease(url);
    return known ? std::string(reinterpret_cast<const char*>(path)) : std::string();
}

void rememberBundle()
{
    std::lock_guard<std::mutex> lock(bundleMutex());
    if (gBundleRef) {
        CFRetain(gBundleRef);
        return;
    }
    const std::string path = CBundle::locate();
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.data()), static_cast<CFIndex>(path.size()), true);
    if (!url)
        return;
    try {
        gBundleRef = CFBundleCreate(kCFAllocatorDefault, url);
    } catch (...) {
        CFRelease(url);
        throw;
    }
    CFRelease(url);
}

void forgetBundle()
{
    std::lock_guard<std::mutex> lock(bundleMutex());
    if (!gBundleRef)
        return;
    const bool last = CFGetRetainCount(gBundleRef) == 1;
    CFRelease(gBundleRef);
    if (last)
        gBundleRef = nullptr;
}

#else

std::string getBundlePath()
{
    std::lock_guard<std::mutex> lock(bundleMutex());
    return gBundleRef ? gBundleRef->getPath() : std::string();
}

void rememberBundle()
{
    std::lock_guard<std::mutex> lock(bundleMutex());
    if (gBundleRef)
        gBundleRef->remember();
    else
        gBundleRef = new CBundle(CBundle::locate());
}

void forgetBundle()
{
    std::lock_guard<std::mutex> lock(bundleMutex());
    if (!gBundleRef)
        return;
    // Read before forget(), since dropping the last reference may destroy the object that holds
    // the count.
    const bool last = gBundleRef->getNbReference() == 1;
    gBundleRef->forget();
    if (last)
        gBundleRef = nullptr;
}

#endif

std::string getResourcePath()
{
    return getBundlePath() + "/Contents/Resources";
}
}  // namespace VSTGUI

std::string CBundle::threeLevelsAbove(const std::string& file)
{
    std::string path = file;
    for (int level = 0; level < 3; ++level) {
        std::string::size_type slash = path.find_last_of('/');
        if (slash == std::string::npos)
            return std::string();
        // Cutting at the slash drops the last name: "/a/B.vst/Contents/arch/x.so" loses x.so,
        // arch, then Contents. A slash at position 0 is kept, so "/x/y/z" ends as "/", while
        // "/x/y" reaches the root one level early and gives an empty string.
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
        // Given no buffer, realpath allocates the result, which is freed once copied.
        char* resolved = realpath(info.dli_fname, nullptr);
        if (!resolved)
            return std::string();
        file = resolved;
        free(resolved);
    }
    return threeLevelsAbove(file);
}
