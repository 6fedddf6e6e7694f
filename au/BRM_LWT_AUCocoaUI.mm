#include "au/BRM_LWT_AUCocoaUI.h"

#include "au/AUPlug.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffect.h"

#import <Foundation/Foundation.h>

#include <cstdint>

namespace {

// The editor of the unit's Effect, read through the unit's private
// property; null when the unit does not answer or has no editor. The
// property holds the Effect's address, which is that of its AudioEffect base.
AEffEditor* editorOf(AudioUnit unit)
{
    AudioEffect* effect = nullptr;
    UInt32 size = sizeof effect;
    if (AudioUnitGetProperty(unit, kEffectPointerProperty, kAudioUnitScope_Global, 0, &effect, &size) != noErr)
        effect = nullptr;
    return effect ? effect->getEditor() : nullptr;
}

NSString* const kUnitKey = @"AudioUnit";

}  // namespace

@implementation BRM_LWT_AUCocoaUI

- (NSString*) description
{
    return @"Brelmont Cocoa UI";
}

- (NSView*) uiViewForAudioUnit: (AudioUnit)inAudioUnit withSize: (NSSize)inPreferredSize
{
    (void)inPreferredSize;
    return [[[BRM_LWT_AUCocoaUI alloc] initWithAudioUnit: inAudioUnit] autorelease];
}

- (unsigned) interfaceVersion
{
    return 0;
}

- (void) dealloc
{
    // The timer first: no tick reaches an editor that is being closed.
    [_idleTimer invalidate];
    [_idleTimer release];
    _idleTimer = nil;
    if (AEffEditor* editor = editorOf(_audioUnit))
        editor->close();
    [super dealloc];
}

- (id) initWithAudioUnit: (AudioUnit)unit
{
    self = [super initWithFrame: NSZeroRect];
    if (self == nil)
        return nil;
    _audioUnit = unit;
    if (AEffEditor* editor = editorOf(unit)) {
        ERect* rect = nullptr;
        if (editor->getRect(&rect) && rect)
            [self setFrame: NSMakeRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)];
        editor->open(self);
    }
    NSDictionary* userInfo = [NSDictionary
        dictionaryWithObject: [NSNumber numberWithUnsignedLongLong: reinterpret_cast<std::uintptr_t>(unit)]
                      forKey: kUnitKey];
    // The class is the target, so the run loop's timer holds no view.
    _idleTimer = [[NSTimer scheduledTimerWithTimeInterval: 1.0 / 60.0
                                                   target: [BRM_LWT_AUCocoaUI class]
                                                 selector: @selector(onIdleTimer:)
                                                 userInfo: userInfo
                                                  repeats: YES] retain];
    return self;
}

+ (void) onIdleTimer: (NSTimer*)timer
{
    const AudioUnit unit = reinterpret_cast<AudioUnit>(
        static_cast<std::uintptr_t>([[[timer userInfo] objectForKey: kUnitKey] unsignedLongLongValue]));
    if (AEffEditor* editor = editorOf(unit))
        editor->idle();
}

@end
