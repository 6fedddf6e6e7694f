#pragma once

#include "platform/gui/CBaseObject.h"

#include <string>

// The plug-in bundle the kit loads its images from: the directory three
// levels above the code file that holds the kit (Contents/<arch>/<name>.so).
class CBundle : public CBaseObject {
public:
    explicit CBundle(const std::string& path) : path(path) {}

    // The bundle of the code file that holds this function; empty when the
    // loader cannot tell.
    static std::string locate();
    // The directory three levels above file: "/a/B.vst/Contents/arch/x.so" gives "/a/B.vst".
    static std::string threeLevelsAbove(const std::string& file);

    const std::string& getPath() const { return path; }
    std::string getResourcePath() const { return path + "/Contents/Resources"; }

private:
    std::string path;
};

namespace VSTGUI {
// The bundle of this plug-in, shared by all its editors: the first editor
// finds it, every editor holds a reference, the last one to go releases it.
// Null while no editor exists. Other layers read the location through
// getBundlePath().
typedef CBundle* BundleRef;
extern BundleRef gBundleRef;

// The bundle directory, or an empty string while none is known.
std::string getBundlePath();
}  // namespace VSTGUI
