#pragma once

// The Audio Unit framework's protocol for a unit's Cocoa view factory: a
// host instantiates the class the unit names in its Cocoa UI property and
// asks it for a view of one unit. Objective-C++ only.

#include "platform/au/system/AUComponent.h"

#import <AppKit/NSView.h>

@protocol AUCocoaUIBase
// The version of this protocol the factory implements; 0 for this one.
- (unsigned) interfaceVersion;
// A new view of the unit, autoreleased; the size is the host's preference.
- (NSView*) uiViewForAudioUnit: (AudioUnit)inAudioUnit withSize: (NSSize)inPreferredSize;
@end
