/*
 * Wraps a file system path and a directory flag in an immutable object, and hands the path back as
 * bytes or as a string. The disk is not consulted: the flag is what the caller passed at creation.
 */
#include "platform/au/system/CFObject.h"

#include <cstring>
#include <string>

struct CFURLObject : CFObject {
    CFURLObject(std::string p, bool directory) : CFObject(kCFObjectTypeURL), path(std::move(p)), isDirectory(directory) {}
    Boolean equals(const CFObject& other) const override
    {
        const CFURLObject& o = static_cast<const CFURLObject&>(other);
        // The same path with a different directory flag is a different URL.
        return path == o.path && isDirectory == o.isDirectory;
    }
    CFHashCode hash() const override { return path.size(); }

    const std::string path;  // without a trailing slash, except for "/"
    const bool isDirectory;
};

CFTypeID CFURLGetTypeID(void)
{
    return kCFObjectTypeURL;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory)
{
    if (!buffer || bufLen <= 0)
        return nullptr;
    std::string path(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(bufLen));
    // The path is later handed out as a C string, which an embedded zero would cut short.
    if (path.find('\0') != std::string::npos)
        return nullptr;
    // "/Library/" becomes "/Library", and "///" stops at "/", because the last character is kept.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return new CFURLObject(std::move(path), isDirectory);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    const CFURLObject* u = cfCast<CFURLObject>(url, kCFObjectTypeURL);
    // The extra byte is for the terminator.
    if (!u || !buffer || maxBufLen <= 0 || u->path.size() + 1 > static_cast<std::size_t>(maxBufLen))
        return false;
    std::memcpy(buffer, u->path.c_str(), u->path.size() + 1);
    return true;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
    const CFURLObject* u = cfCast<CFURLObject>(anURL, kCFObjectTypeURL);
    if (!u || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    // The caller owns the new string. It is null when the path's bytes are not valid UTF-8, though
    // the URL itself accepts them.
    return CFStringCreateWithCString(kCFAllocatorDefault, u->path.c_str(), kCFStringEncodingUTF8);
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL)
{
    const CFURLObject* u = cfCast<CFURLObject>(anURL, kCFObjectTypeURL);
    return u && u->isDirectory;
}
