#pragma once

// Parameter events between a unit, its view and its host: setting a
// parameter with notification, gesture notifications, and the listeners that
// hear them. Listeners are called at once, on the thread that sets or
// notifies; no run loop is involved.

#include "platform/au/system/AUComponent.h"
#include "platform/au/system/CoreFoundation.h"

typedef UInt32 AudioUnitEventType;
enum : AudioUnitEventType {
    kAudioUnitEvent_ParameterValueChange = 0,
    kAudioUnitEvent_BeginParameterChangeGesture = 1,
    kAudioUnitEvent_EndParameterChangeGesture = 2,
    kAudioUnitEvent_PropertyChange = 3,
};

// In a listener's registration: every parameter of the unit, scope and element.
constexpr AudioUnitParameterID kAUParameterListener_AnyParameter = 0xFFFFFFFF;

struct AudioUnitParameter {
    AudioUnit mAudioUnit;
    AudioUnitParameterID mParameterID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitProperty {
    AudioUnit mAudioUnit;
    AudioUnitPropertyID mPropertyID;
    AudioUnitScope mScope;
    AudioUnitElement mElement;
};

struct AudioUnitEvent {
    AudioUnitEventType mEventType;
    union {
        AudioUnitParameter mParameter;
        AudioUnitProperty mProperty;
    } mArgument;
};

typedef struct AUListenerBase* AUParameterListenerRef;
typedef AUParameterListenerRef AUEventListenerRef;
typedef struct CFRunLoopObject* CFRunLoopRef;

// inObject: the object given when the event type was added. inParameterValue:
// the parameter's value as the unit reports it when the event is delivered.
typedef void (*AUEventListenerProc)(void* inCallbackRefCon, void* inObject, const AudioUnitEvent* inEvent,
                                    UInt64 inEventHostTime, AudioUnitParameterValue inParameterValue);

// The run loop must be null (delivery is immediate); interval and
// granularity are accepted and not used.
LOWTIDE_SYSTEM_API OSStatus AUEventListenerCreate(AUEventListenerProc inProc, void* inCallbackRefCon,
                                                  CFRunLoopRef inRunLoop, CFStringRef inRunLoopMode,
                                                  Float32 inNotificationInterval, Float32 inValueChangeGranularity,
                                                  AUEventListenerRef* outListener);
// Parameter events only: the value change and the two gesture events.
LOWTIDE_SYSTEM_API OSStatus AUEventListenerAddEventType(AUEventListenerRef inListener, void* inObject,
                                                        const AudioUnitEvent* inEvent);
LOWTIDE_SYSTEM_API OSStatus AUEventListenerRemoveEventType(AUEventListenerRef inListener, void* inObject,
                                                           const AudioUnitEvent* inEvent);
// No call of the listener begins after this returns.
LOWTIDE_SYSTEM_API OSStatus AUListenerDispose(AUParameterListenerRef inListener);

// Tells every listener registered for the event, except the registration of
// inSendingListener with inSendingObject.
LOWTIDE_SYSTEM_API OSStatus AUEventListenerNotify(AUEventListenerRef inSendingListener, void* inSendingObject,
                                                  const AudioUnitEvent* inEvent);
// Sets the parameter through the unit's component, then tells the listeners
// of its value as AUEventListenerNotify does.
LOWTIDE_SYSTEM_API OSStatus AUParameterSet(AUParameterListenerRef inSendingListener, void* inSendingObject,
                                           const AudioUnitParameter* inParameter, AudioUnitParameterValue inValue,
                                           UInt32 inBufferOffsetInFrames);
