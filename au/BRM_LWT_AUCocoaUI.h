#pragma once

#include "platform/au/system/CoreFoundation.h"

// The name of the unit's Cocoa view class, which the Cocoa UI property
// reports; the host looks the class up by it.
CFStringRef GetAUCocoaUIViewClassName();
