#pragma once

#include "platform/gui/CBaseObject.h"
#if LOWTIDE_AU_BUILD
#include "platform/au/system/CoreFoundation.h"
#endif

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

private:
    std::string path;
};

namespace VSTGUI {
// The bundle of this plug-in, shared by all its editors: the first editor
// finds it, every editor holds a reference, the last one to go releases it.
// Null while no editor exists. In the Audio Unit build it is a CoreFoundation
// bundle, whose URL the unit hands to its host; there it stays null when the
// located directory does not exist. Other layers read the location through
// getBundlePath().
#if LOWTIDE_AU_BUILD
typedef CFBundleRef BundleRef;
#else
typedef CBundle* BundleRef;
#endif
extern BundleRef gBundleRef;

// The bundle directory, or an empty string while none is known.
std::string getBundlePath();
// Where the images are: the bundle's Contents/Resources.
std::string getResourcePath();

// An editor's reference to gBundleRef: the first one locates the bundle.
// These three may be called from several threads at once; the bundle's
// count is only touched under their lock.
void rememberBundle();
// Drops an editor's reference; the last one leaves gBundleRef null.
void forgetBundle();
}  // namespace VSTGUI
