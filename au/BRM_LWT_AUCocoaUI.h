#pragma once

#include "platform/au/system/CoreFoundation.h"

// The name of the unit's Cocoa view class, which the Cocoa UI property
// reports; the host looks the class up by it.
CFStringRef GetAUCocoaUIViewClassName();

#ifdef __OBJC__
#include "platform/au/system/AUCocoaUIView.h"

#import <Foundation/NSTimer.h>

// The unit's Cocoa view, and the factory that the host instantiates to get
// one. A view finds its unit's Effect through the unit's private property
// each time it needs it, opens the effect's editor inside itself, idles it
// from a timer every 1/60 s and closes it when it is released. A host
// should release it before closing the unit; when it closes the unit first,
// the editor closes as the effect goes and the view's reads of the closed
// unit are refused, so it shows nothing and touches nothing from then on.
@interface BRM_LWT_AUCocoaUI : NSView <AUCocoaUIBase>
{
    AudioUnit _audioUnit;  // null in a factory
    NSTimer* _idleTimer;   // retained; nil in a factory
}
- (NSString*) description;
- (id) initWithAudioUnit: (AudioUnit)unit;
// The timer's action; its user info names the unit.
+ (void) onIdleTimer: (NSTimer*)timer;
@end
#endif
