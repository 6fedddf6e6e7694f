/*
 * Declares the plain C types and constants that a host and an audio unit share; it defines no
 * functions itself. A value inside a unit is addressed by the unit handle plus an id, a scope and
 * an element, and results come back as an OSStatus with data written through pointers. Control
 * runs mainly from host to unit, through the declared calls and their selectors. The render
 * callback and the property listener run the other way, each handing back an untyped pointer that
 * was registered with it.
 */
#pragma once

// The Audio Unit component interface: its types, selectors, scopes, status
// codes and the calls that reach a unit through its component.

#include "platform/au/system/Components.h"
#include "platform/au/system/CoreAudioTypes.h"

// A unit handle is the component instance itself, so it passes to the component dispatch without
// conversion. As a typedef it adds no type checking: the compiler accepts any ComponentInstance
// here.
typedef ComponentInstance AudioUnit;
typedef Component AudioComponent;
typedef ComponentDescription AudioComponentDescription;

typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AUParameterEventType;

constexpr OSType kAudioUnitType_Output = fourCC("auou");
constexpr OSType kAudioUnitType_MusicDevice = fourCC("aumu");
constexpr OSType kAudioUnitType_MusicEffect = fourCC("aumf");
constexpr OSType kAudioUnitType_Effect = fourCC("aufx");

// An element number means something only together with its scope: element 0 of the input scope and
// element 0 of the output scope are different buses.
enum : AudioUnitScope {
    kAudioUnitScope_Global = 0,
    kAudioUnitScope_Input = 1,
    kAudioUnitScope_Output = 2,
    kAudioUnitScope_Group = 3,
    kAudioUnitScope_Part = 4,
    kAudioUnitScope_Note = 5,
};

// These values travel in the parameter block and tell the component entry which call is meant, so
// caller and unit must agree on the numbers. The gaps, such as 0x0008, must stay; renumbering
// would send calls to the wrong handler. The SInt16 base matches the selector type the dispatching
// code takes.
enum : SInt16 {
    kAudioUnitInitializeSelect = 0x0001,
    kAudioUnitUninitializeSelect = 0x0002,
    kAudioUnitGetPropertyInfoSelect = 0x0003,
    kAudioUnitGetPropertySelect = 0x0004,
    kAudioUnitSetPropertySelect = 0x0005,
    kAudioUnitGetParameterSelect = 0x0006,
    kAudioUnitSetParameterSelect = 0x0007,
    kAudioUnitResetSelect = 0x0009,
    kAudioUnitAddPropertyListenerSelect = 0x000A,
    kAudioUnitRemovePropertyListenerSelect = 0x000B,
    kAudioUnitRenderSelect = 0x000E,
    kAudioUnitScheduleParametersSelect = 0x0011,
    kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
    kMusicDeviceMIDIEventSelect = 0x0101,
};

// The codes are negative while noErr is zero, so callers test for success by comparing with noErr.
// The numbers cross the boundary between host and unit and must not change.
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_NoConnection = -10876;
constexpr OSStatus kAudioUnitErr_FailedInitialization = -10875;
constexpr OSStatus kAudioUnitErr_TooManyFramesToProcess = -10874;
constexpr OSStatus kAudioUnitErr_InvalidFile = -10871;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
constexpr OSStatus kAudioUnitErr_InvalidScope = -10866;
constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
constexpr OSStatus kAudioUnitErr_InvalidPropertyValue = -10851;
constexpr OSStatus kAudioUnitErr_PropertyNotInUse = -10850;
constexpr OSStatus kAudioUnitErr_Initialized = -10849;

// Bits to be combined with OR: 4, 8 and 16. They travel through a pointer, so a unit can set
// OutputIsSilence during a render to report it to its caller.
enum : AudioUnitRenderActionFlags {
    kAudioUnitRenderAction_PreRender = 1u << 2,
    kAudioUnitRenderAction_PostRender = 1u << 3,
    kAudioUnitRenderAction_OutputIsSilence = 1u << 4,
};

enum : AUParameterEventType {
    kParameterEvent_Immediate = 1,
    kParameterEvent_Ramped = 2,
};

// A tagged union: eventType says which member of eventValues holds the data, immediate for
// kParameterEvent_Immediate and ramp for kParameterEvent_Ramped. Set the tag and the matching
// member together, since both members share the same storage.
struct AudioUnitParameterEvent {
    AudioUnitScope scope;
    AudioUnitElement element;
    AudioUnitParameterID parameter;
    AUParameterEventType eventType;
    union {
        struct {
            // Signed, unlike the immediate offset, so a ramp can begin before the current buffer:
            // -512 places its start 512 frames earlier.
            SInt32 startBufferOffset;
            UInt32 durationInFrames;
            AudioUnitParameterValue startValue;
            AudioUnitParameterValue endValue;
        } ramp;
        struct {
            UInt32 bufferOffset;
            AudioUnitParameterValue value;
        } immediate;
    } eventValues;
};

// The callback by which a unit pulls input: it is asked for inNumberFrames frames on one bus and
// supplies them in ioData. inRefCon is the pointer registered beside the function.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);

// Passed as the data of kAudioUnitProperty_SetRenderCallback. The struct holds a bare pointer, so
// whatever inputProcRefCon points to must outlive the use of the callback.
struct AURenderCallbackStruct {
    AURenderCallback inputProc;
    void* inputProcRefCon;
};

// Says which property changed but not its value; a listener that needs the value reads it with
// AudioUnitGetProperty.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);

// The calls a host makes; each goes to the unit's component entry.
LOWTIDE_SYSTEM_API OSStatus AudioUnitInitialize(AudioUnit inUnit);
LOWTIDE_SYSTEM_API OSStatus AudioUnitUninitialize(AudioUnit inUnit);
// Reports the size and writability without reading the property, so a caller can allocate the
// buffer before AudioUnitGetProperty.
LOWTIDE_SYSTEM_API OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitScope inScope, AudioUnitElement inElement,
                                                     UInt32* outDataSize, Boolean* outWritable);
// ioDataSize goes in as the capacity of outData in bytes and comes back as the number of bytes
// written, so reset it before each reuse.
LOWTIDE_SYSTEM_API OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                                 AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
LOWTIDE_SYSTEM_API OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                                 AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
LOWTIDE_SYSTEM_API OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                         AudioUnitPropertyListenerProc inProc, void* inProcUserData);
// The user data is part of the match, so one function can be registered for several owners and
// removed for just one of them.
LOWTIDE_SYSTEM_API OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                                        AudioUnitPropertyListenerProc inProc,
                                                                        void* inProcUserData);
LOWTIDE_SYSTEM_API OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                                                  AudioUnitElement inElement, AudioUnitParameterValue* outValue);
LOWTIDE_SYSTEM_API OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                                                  AudioUnitElement inElement, AudioUnitParameterValue inValue,
                                                  UInt32 inBufferOffsetInFrames);
// inParameterEvent points to the first of inNumParamEvents consecutive records, which may mix
// immediate and ramped events.
LOWTIDE_SYSTEM_API OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inParameterEvent,
                                                        UInt32 inNumParamEvents);
LOWTIDE_SYSTEM_API OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                                            const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                            UInt32 inNumberFrames, AudioBufferList* ioData);
LOWTIDE_SYSTEM_API OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);
// The MIDI message is passed as separate bytes, each widened to UInt32: a note-on for middle C on
// the first channel is 0x90, 60 and a velocity such as 100.
LOWTIDE_SYSTEM_API OSStatus MusicDeviceMIDIEvent(AudioUnit inUnit, UInt32 inStatus, UInt32 inData1, UInt32 inData2,
                                                 UInt32 inOffsetSampleFrame);

// The component an instance was opened from, and its description.
LOWTIDE_SYSTEM_API AudioComponent AudioComponentInstanceGetComponent(AudioUnit inInstance);
LOWTIDE_SYSTEM_API OSStatus AudioComponentGetDescription(AudioComponent inComponent,
                                                         AudioComponentDescription* outDesc);
