/*
 * Copies a CoreFoundation string into a std::string, directly where its UTF-8 bytes can be reached
 * and through a buffer otherwise; the caller keeps its reference.
 */
#pragma once

#include "platform/au/system/CoreFoundation.h"

#include <string>
#include <vector>

// A CoreFoundation string as UTF-8; empty for none.
inline std::string cfText(CFStringRef s)
{
    if (!s)
        return "";
    if (const char* direct = CFStringGetCStringPtr(s, kCFStringEncodingUTF8))
        return direct;
    // Room for the longest encoding of that many characters, plus the terminating null.
    std::vector<char> buffer(
        static_cast<std::size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8)) + 1);
    return CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8) ? buffer.data()
                                                                                                           : "";
}
