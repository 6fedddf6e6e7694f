/*
 * Defines the numbers and record layouts exchanged through the property calls. A property id
 * decides what the untyped data buffer holds, so both sides must agree on the id, the record and
 * its size. The assertions pin the 64-bit Intel layout, and the string keys name the entries of a
 * saved state.
 */
#pragma once

// Audio Unit property ids and the records they carry.

#include "platform/au/system/AUComponent.h"
#include "platform/au/system/CoreFoundation.h"

enum : AudioUnitPropertyID {
    kAudioUnitProperty_ClassInfo = 0,
    kAudioUnitProperty_MakeConnection = 1,
    kAudioUnitProperty_SampleRate = 2,
    kAudioUnitProperty_ParameterList = 3,
    kAudioUnitProperty_ParameterInfo = 4,
    kAudioUnitProperty_StreamFormat = 8,
    kAudioUnitProperty_ElementCount = 11,
    kAudioUnitProperty_Latency = 12,
    kAudioUnitProperty_SupportedNumChannels = 13,
    kAudioUnitProperty_MaximumFramesPerSlice = 14,
    kAudioUnitProperty_ParameterValueStrings = 16,
    kAudioUnitProperty_TailTime = 20,
    kAudioUnitProperty_BypassEffect = 21,
    kAudioUnitProperty_LastRenderError = 22,
    kAudioUnitProperty_SetRenderCallback = 23,
    kAudioUnitProperty_FactoryPresets = 24,
    kAudioUnitProperty_CurrentPreset = 28,
    kAudioUnitProperty_InPlaceProcessing = 29,
    kAudioUnitProperty_CocoaUI = 31,
    kAudioUnitProperty_PresentPreset = 36,
};

typedef UInt32 AudioUnitParameterUnit;
enum : AudioUnitParameterUnit {
    kAudioUnitParameterUnit_Generic = 0,
    kAudioUnitParameterUnit_Indexed = 1,
    kAudioUnitParameterUnit_Boolean = 2,
    kAudioUnitParameterUnit_Percent = 3,
    kAudioUnitParameterUnit_Seconds = 4,
    kAudioUnitParameterUnit_Hertz = 8,
    kAudioUnitParameterUnit_Decibels = 13,
};

typedef UInt32 AudioUnitParameterOptions;
enum : AudioUnitParameterOptions {
    kAudioUnitParameterFlag_Global = 1u << 0,  // no longer given a meaning by hosts
    // Tells whoever reads the info that it must release cfNameString when done with it.
    kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
    kAudioUnitParameterFlag_HasClump = 1u << 20,
    kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
    kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
    kAudioUnitParameterFlag_IsGlobalMeta = 1u << 28,
    kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
    kAudioUnitParameterFlag_IsReadable = 1u << 30,
    // The unsigned literal matters: shifting a signed 1 into bit 31 would not fit in an int.
    kAudioUnitParameterFlag_IsWritable = 1u << 31,
};

// cfNameString is meaningful when kAudioUnitParameterFlag_HasCFNameString is set in flags, so
// check the flag before using it.
struct AudioUnitParameterInfo {
    char name[52];
    CFStringRef unitName;
    UInt32 clumpID;
    CFStringRef cfNameString;
    AudioUnitParameterUnit unit;
    AudioUnitParameterValue minValue;
    AudioUnitParameterValue maxValue;
    AudioUnitParameterValue defaultValue;
    AudioUnitParameterOptions flags;
};

// By convention, factory presets have numbers from 0 upwards and user presets have negative ones.
struct AUPreset {
    SInt32 presetNumber;
    CFStringRef presetName;
};

// Negative counts are wildcards: -1 for both means any number of channels as long as input and
// output are equal.
struct AUChannelInfo {
    SInt16 inChannels;
    SInt16 outChannels;
};

// The one-element array is an open-ended tail: with 8-byte pointers one class name gives 16 bytes
// and two give 24, so the property's size tells how many there are.
struct AudioUnitCocoaViewInfo {
    CFURLRef mCocoaAUViewBundleLocation;
    CFStringRef mCocoaAUViewClass[1];
};

#if defined(__x86_64__)
// The 52 name bytes are followed by 4 of padding so that the pointer starts at 56; clumpID at 64
// is likewise padded up to 72. Reordering or resizing a field breaks units built separately.
static_assert(offsetof(AudioUnitParameterInfo, unitName) == 56, "AudioUnitParameterInfo layout");
static_assert(offsetof(AudioUnitParameterInfo, cfNameString) == 72, "AudioUnitParameterInfo layout");
static_assert(offsetof(AudioUnitParameterInfo, flags) == 96, "AudioUnitParameterInfo layout");
static_assert(sizeof(AudioUnitParameterInfo) == 104, "AudioUnitParameterInfo layout");
static_assert(sizeof(AUPreset) == 16, "AUPreset layout");
static_assert(sizeof(AudioUnitCocoaViewInfo) == 16, "AudioUnitCocoaViewInfo layout");
#endif

// Keys of the class-info dictionary (the saved state of a unit).
#define kAUPresetVersionKey "version"
// These are plain C string literals, not CFString objects, so they need converting before use as
// dictionary keys.
#define kAUPresetTypeKey "type"
#define kAUPresetSubtypeKey "subtype"
#define kAUPresetManufacturerKey "manufacturer"
#define kAUPresetDataKey "data"
#define kAUPresetNameKey "name"
