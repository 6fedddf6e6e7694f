/*
 * Represents a bundle as nothing more than the URL of an existing directory. Creation and copying
 * both go through a file system path, so URLs are rebuilt rather than shared.
 */
#include "platform/au/system/CFObject.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

struct CFBundleObject : CFObject {
    // Takes over the caller's reference without retaining, which the release in the destructor
    // balances.
    explicit CFBundleObject(CFURLRef url) : CFObject(kCFObjectTypeBundle), location(url) {}
    ~CFBundleObject() override { CFRelease(location); }

    const CFURLRef location;  // owned
};

CFTypeID CFBundleGetTypeID(void)
{
    return kCFObjectTypeBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef alloc, CFURLRef bundleURL)
{
    UInt8 path[PATH_MAX];
    struct stat info;
    // The order matters: path is filled before stat reads it, and info is examined only after stat
    // succeeds. A missing path or a plain file gives null.
    if (!CFURLGetFileSystemRepresentation(bundleURL, true, path, sizeof path)
        || stat(reinterpret_cast<const char*>(path), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    const CFIndex length = static_cast<CFIndex>(std::strlen(reinterpret_cast<const char*>(path)));
    return new CFBundleObject(CFURLCreateFromFileSystemRepresentation(alloc, path, length, true));
}

// A URL of its own for each caller, so that one caller's release never
// touches what another holds.
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    const CFBundleObject* b = cfCast<CFBundleObject>(bundle, kCFObjectTypeBundle);
    UInt8 path[PATH_MAX];
    if (!b || !CFURLGetFileSystemRepresentation(b->location, true, path, sizeof path))
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, path,
                                                   static_cast<CFIndex>(std::strlen(reinterpret_cast<char*>(path))), true);
}
