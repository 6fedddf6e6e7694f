/*
 * Fixes the records and numeric codes that let a host and a plug-in built separately call each
 * other. The host passes its audioMasterCallback to the VstEntry function and gets an AEffect
 * back. From then on it calls through that record's function pointers, and the plug-in calls the
 * host through the callback, with the same AEffect as first argument both ways. An opcode decides
 * what index, value, ptr and opt mean in a given call. The static_asserts stop the build when a
 * changed type or order would move a checked field.
 */
#pragma once

// The VST 2.4 binary interface: the descriptor a host reads from the shared
// object, the two callback signatures and the records passed through them.
// Field order and widths follow the published interface exactly; hosts read
// these structures by offset.

#include <cstddef>
#include <cstdint>

typedef std::int32_t VstInt32;
typedef std::int16_t VstInt16;
// Pointer-wide, 8 bytes on x86_64 and 4 on i386, which is one reason the offsets of AEffect differ
// between the two.
typedef std::intptr_t VstIntPtr;

struct AEffect;

typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                         VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                           VstIntPtr value, void* ptr, float opt);
typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                   VstInt32 sampleFrames);
typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                         VstInt32 sampleFrames);
typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// The shared object's entry point (VSTPluginMain, or main in older plug-ins).
typedef AEffect* (*VstEntry)(audioMasterCallback audioMaster);

// Four characters packed with the first in the most significant byte.
constexpr VstInt32 fourCharCode(char a, char b, char c, char d)
{
    // The casts to unsigned char keep a character above 0x7f from sign-extending over its
    // neighbours, and the shifts are unsigned so that the top byte can't overflow a signed int.
    // 'V', 's', 't', 'P' are 0x56, 0x73, 0x74 and 0x50, which gives 0x56737450.
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24)
                                 | (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16)
                                 | (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8)
                                 | static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

constexpr VstInt32 kEffectMagic = fourCharCode('V', 's', 't', 'P');

struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // accumulating; deprecated
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // The plug-in's own pointer: AudioEffect stores itself here, and its entry functions find the
    // object again through it.
    void* object;
    // The host's own pointer: VstHost::adopt stores the host here. AudioEffect's constructor
    // leaves it null, so a callback made before adoption can't be matched by it.
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Fills the record to its fixed size: 136 + 56 = 192 bytes on x86_64, 88 + 56 = 144 on i386. A
    // field added ahead of it has to take its bytes from here.
    char future[56];
};

#if defined(__x86_64__)
static_assert(sizeof(AEffect) == 192, "AEffect must be 192 bytes on x86_64");
static_assert(offsetof(AEffect, magic) == 0, "AEffect::magic offset");
static_assert(offsetof(AEffect, dispatcher) == 8, "AEffect::dispatcher offset");
static_assert(offsetof(AEffect, numPrograms) == 40, "AEffect::numPrograms offset");
static_assert(offsetof(AEffect, flags) == 56, "AEffect::flags offset");
static_assert(offsetof(AEffect, object) == 96, "AEffect::object offset");
static_assert(offsetof(AEffect, uniqueID) == 112, "AEffect::uniqueID offset");
static_assert(offsetof(AEffect, version) == 116, "AEffect::version offset");
static_assert(offsetof(AEffect, processReplacing) == 120, "AEffect::processReplacing offset");
static_assert(offsetof(AEffect, processDoubleReplacing) == 128, "AEffect::processDoubleReplacing offset");
#elif defined(__i386__)
static_assert(sizeof(AEffect) == 144, "AEffect must be 144 bytes on i386");
static_assert(offsetof(AEffect, dispatcher) == 4, "AEffect::dispatcher offset");
static_assert(offsetof(AEffect, numPrograms) == 20, "AEffect::numPrograms offset");
static_assert(offsetof(AEffect, flags) == 36, "AEffect::flags offset");
static_assert(offsetof(AEffect, object) == 64, "AEffect::object offset");
static_assert(offsetof(AEffect, uniqueID) == 72, "AEffect::uniqueID offset");
static_assert(offsetof(AEffect, processReplacing) == 80, "AEffect::processReplacing offset");
static_assert(offsetof(AEffect, processDoubleReplacing) == 84, "AEffect::processDoubleReplacing offset");
#endif

// Single bits combined in AEffect::flags: an editor and replacing output together are 1 + 16 = 17.
// AudioEffect sets or clears one at a time and leaves the others as they are.
enum VstAEffectFlags {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanMono = 1 << 3,  // deprecated
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Dispatcher opcodes (host to plug-in).
enum AEffectOpcodes {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    // The numbering has gaps, here at 9, so each value is written out; without it this entry would
    // become 9.
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetPlugCategory = 35,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetVstVersion = 58,
};

// Host callback opcodes (plug-in to host).
enum AudioMasterOpcodes {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterWantMidi = 6,  // deprecated
    audioMasterGetTime = 7,
    audioMasterSizeWindow = 15,  // index: width, value: height
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
};

// Answers to audioMasterGetCurrentProcessLevel.
enum VstProcessLevels {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstPlugCategory {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Whether a length includes the terminator is up to the code that uses it: VstHost's copyText
// takes 64 as the whole buffer and writes at most 63 characters.
enum VstStringLengths {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
};

struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

enum VstEventTypes {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    // For more than two events the sender has to allocate a larger block than sizeof(VstEvents); a
    // reader goes by numEvents alone.
    VstEvent* events[2];  // variable length: numEvents entries
};

// The first four fields repeat those of VstEvent, so a reader can check type before treating an
// entry of VstEvents as this record. Six 4-byte integers and eight chars make 32 bytes, the same
// as VstEvent's 16 + 16.
struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

static_assert(sizeof(VstMidiEvent) == sizeof(VstEvent), "MIDI events share the generic event size");
