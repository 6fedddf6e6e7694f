#pragma once

#include "platform/au/AUMIDIEffectBase.h"
#include "platform/au/system/AudioUnitUtilities.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/VstClient.h"

class Effect;

// The private property through which the unit's view finds the Effect of its
// unit in the same process: read-only, the Effect's address (8 bytes).
enum : AudioUnitPropertyID { kEffectPointerProperty = 5000 };

// The host callback that AUPlug gives its Effect: automation and edit
// gestures from the effect and its editor become Audio Unit parameter sets
// and gesture events.
VstIntPtr VST_Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

// The Audio Unit effect: one Effect behind the Audio Unit interface. Its
// parameters, presets, formats, state, MIDI and audio reach the effect only
// through the effect's AEffect. The global element's parameter values are
// kept equal to the effect's, which holds the master copy.
class AUPlug : public AUMIDIEffectBase {
public:
    explicit AUPlug(ComponentInstance instance);
    ~AUPlug() override;

    OSStatus Version() override;
    OSStatus Initialize() override;
    OSStatus Reset(AudioUnitScope scope, AudioUnitElement element) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, Boolean& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue& outValue) override;
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 bufferOffsetInFrames) override;
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override;
    OSStatus RestoreState(CFPropertyListRef data) override;
    OSStatus GetPresets(CFArrayRef* outData) const override;
    OSStatus NewFactoryPresetSet(const AUPreset& preset) override;
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
    OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                const AudioStreamBasicDescription& previousFormat,
                                const AudioStreamBasicDescription& newFormat) override;
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& inBuffer,
                                AudioBufferList& outBuffer, UInt32 frames) override;

protected:
    OSStatus HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame) override;

private:
    friend VstIntPtr VST_Callback(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float);

    // Typed calls into the effect through its AEffect.
    VstClient client() const { return VstClient(aeffect); }
    void passOutputSampleRate();
    // The global element's values from the effect's, which are the master copy.
    void takeEffectParameters();
    void sendGesture(AudioUnitEventType type, VstInt32 index);
    bool isParameter(VstInt32 index) const { return index >= 0 && index < aeffect->numParams; }
    // Releases what the object owns, in the order of destruction.
    void releaseOwned();

    Effect* effect;
    AEffect* aeffect;
    char* gestureOpen;
    AUChannelInfo channelInfo[2];
    AUPreset** presetTable;
    CFArrayRef factoryPresets;
};

// The component entry that the bundle's description names.
extern "C" OSStatus AUPlugEntry(ComponentParameters* params, AUPlug* instanceStorage);
