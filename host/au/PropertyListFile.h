#pragma once

#include "platform/au/system/CoreFoundation.h"

#include <string>

// Property-list files (XML or binary) as CoreFoundation objects, through
// libplist: dictionaries with string keys, arrays, strings, numbers and data.
// Booleans are read as the numbers 0 and 1; dates and ids are not accepted.
class PropertyListFile {
public:
    // A new object (the caller releases it), or null with `error` set.
    static CFPropertyListRef read(const std::string& path, std::string& error);
    // The same from bytes in memory.
    static CFPropertyListRef parse(const std::string& bytes, std::string& error);
    // Writes `list` as an XML property list; on failure the file is not left half-written.
    static bool writeXml(const std::string& path, CFPropertyListRef list, std::string& error);
};
