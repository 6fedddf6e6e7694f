#pragma once

#include "platform/au/system/CoreFoundation.h"

#include <string>

// The plug-in bundle this code was loaded from: the directory three levels
// above the shared object (Bundle/Contents/<arch>/Name.so). Empty when the
// code does not live in a bundle's shared object.
std::string GetPluginBundlePath();

// The same location as a bundle, made once and kept for the life of the
// process; null when there is none.
CFBundleRef GetPluginBundle();
