/*
 * Translates Audio Unit calls into calls on one effect's AEffect, and turns the effect's callbacks
 * into host notifications. Parameter values exist twice, in the effect and in the global element,
 * so each path copies in a set direction: preset changes and reads take the effect's values, while
 * restored state is pushed into the effect. The constructor builds the effect, its preset list and
 * its gesture flags before it opens the effect, and releaseOwned undoes this both on destruction
 * and when construction throws. The sample rate is passed on at initialization, reset and format
 * changes.
 */
#include "au/AUPlug.h"

#include "au/BRM_LWT_AUCocoaUI.h"
#include "platform/gui/CBundle.h"
#include "plugin/Effect.h"

#include <cstring>
#include <string>

AUPlug::AUPlug(ComponentInstance instance)
    : AUMIDIEffectBase(instance, false),
      effect(nullptr),
      aeffect(nullptr),
      gestureOpen(nullptr),
      channelInfo(),
      presetTable(nullptr),
      factoryPresets(nullptr)
{
    // The elements must exist before takeEffectParameters writes to the global one further down.
    CreateElements();
    channelInfo[0] = {1, 1};
    channelInfo[1] = {2, 2};
    // An exception that leaves a constructor skips the destructor, so the catch block has to
    // release what was already made before it rethrows.
    try {
        effect = static_cast<Effect*>(createEffectInstance(VST_Callback));
        aeffect = effect->getAeffect();
        // VST_Callback finds its unit through this field, so it is set before the calls into the
        // effect that follow.
        aeffect->user = this;

        const VstInt32 numPrograms = aeffect->numPrograms;
        // The trailing parentheses zero the table, so releaseOwned can tell finished records from
        // slots that a throw left unfilled.
        presetTable = new AUPreset*[numPrograms]();
        for (VstInt32 i = 0; i < numPrograms; ++i) {
            // The answer is not looked at: an effect may write the name and
            // still answer 0, and switching programs here would change the
            // effect's state behind the host's back.
            char name[256] = {};
            client().dispatch(effGetProgramNameIndexed, i, 0, name);
            name[sizeof name - 1] = 0;
            presetTable[i] = new AUPreset{i, nullptr};
            presetTable[i]->presetName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingMacRoman);
        }
        // With null callbacks the array stores the bare record pointers and neither retains nor
        // releases them, so the records have to stay in place while the array is read.
        factoryPresets = CFArrayCreate(kCFAllocatorDefault, const_cast<const void**>(reinterpret_cast<void**>(presetTable)),
                                       numPrograms, nullptr);

        gestureOpen = new char[aeffect->numParams]();
        takeEffectParameters();

        client().open();
    } catch (...) {
        releaseOwned();
        throw;
    }
}

AUPlug::~AUPlug()
{
    releaseOwned();
}

// The effect is closed last because the preset loop still reads numPrograms from aeffect. The
// pointers are null until the constructor reaches them, so a partly built object can be released
// as well.
void AUPlug::releaseOwned()
{
    delete[] gestureOpen;
    gestureOpen = nullptr;
    // The table lists every record made, also when construction stopped
    // before the array was; the array does not own them.
    if (presetTable) {
        for (VstInt32 i = 0; i < aeffect->numPrograms; ++i) {
            if (presetTable[i] && presetTable[i]->presetName)
                CFRelease(presetTable[i]->presetName);
            delete presetTable[i];
        }
    }
    if (factoryPresets) {
        CFRelease(factoryPresets);
        factoryPresets = nullptr;
    }
    delete[] presetTable;
    presetTable = nullptr;
    if (aeffect) {
        // The effect's close entry deletes it, and its editor with it.
        client().close();
        aeffect = nullptr;
        effect = nullptr;
    }
}

void AUPlug::takeEffectParameters()
{
    for (VstInt32 i = 0; i < aeffect->numParams; ++i)
        Globals()->SetParameter(static_cast<AudioUnitParameterID>(i), client().getParameter(i));
}

void AUPlug::passOutputSampleRate()
{
    client().setSampleRate(static_cast<float>(GetOutput(0)->GetStreamFormat().mSampleRate));
}

OSStatus AUPlug::Version()
{
    return 1;
}

OSStatus AUPlug::Initialize()
{
    passOutputSampleRate();
    return AUEffectBase::Initialize();
}

OSStatus AUPlug::Reset(AudioUnitScope scope, AudioUnitElement element)
{
    client().suspend();
    passOutputSampleRate();
    client().resume();
    return AUBase::Reset(scope, element);
}

OSStatus AUPlug::ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                    const AudioStreamBasicDescription& previousFormat,
                                    const AudioStreamBasicDescription& newFormat)
{
    // The base class stores the new format first; passing the rate before that would hand the
    // effect the old one. The rate is passed on whatever the status.
    const OSStatus status = AUBase::ChangeStreamFormat(scope, element, previousFormat, newFormat);
    passOutputSampleRate();
    return status;
}

UInt32 AUPlug::SupportedNumChannels(const AUChannelInfo** outInfo)
{
    // A null outInfo asks only for the count. The pointer refers to a member array, so it is valid
    // as long as the unit is.
    if (outInfo)
        *outInfo = channelInfo;
    return 2;
}

OSStatus AUPlug::GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info)
{
    // The id is unsigned, so one comparison covers the range: with 5 parameters, ids 0 to 4 pass.
    if (scope != kAudioUnitScope_Global || id >= static_cast<AudioUnitParameterID>(aeffect->numParams))
        return kAudioUnitErr_InvalidParameter;
    const std::string name = client().parameterName(static_cast<VstInt32>(id));
    std::strncpy(info.name, name.c_str(), sizeof info.name - 1);
    info.name[sizeof info.name - 1] = 0;
    // The receiver gets this reference and must release it, as the CFNameRelease flag below tells
    // it.
    info.cfNameString = CFStringCreateWithCString(kCFAllocatorDefault, info.name, kCFStringEncodingMacRoman);
    info.unit = kAudioUnitParameterUnit_Generic;
    info.minValue = 0.0f;
    info.maxValue = 1.0f;
    info.defaultValue = 0.5f;
    info.flags = kAudioUnitParameterFlag_IsWritable | kAudioUnitParameterFlag_IsReadable
                 | kAudioUnitParameterFlag_IsElementMeta | kAudioUnitParameterFlag_HasCFNameString
                 | kAudioUnitParameterFlag_CFNameRelease | kAudioUnitParameterFlag_Global;
    return noErr;
}

OSStatus AUPlug::SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue value, UInt32 bufferOffsetInFrames)
{
    // The effect gets the value at once, without the buffer offset, and the base class is then
    // given the same value for the element. Ids outside the effect's range go to the base class
    // alone.
    if (scope == kAudioUnitScope_Global && id < static_cast<AudioUnitParameterID>(aeffect->numParams))
        client().setParameter(static_cast<VstInt32>(id), value);
    return AUBase::SetParameter(id, scope, element, value, bufferOffsetInFrames);
}

OSStatus AUPlug::GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                              AudioUnitParameterValue& outValue)
{
    // Refreshes the element first, so the base class answers with the effect's current value,
    // including changes the effect made on its own.
    if (scope == kAudioUnitScope_Global)
        Globals()->SetParameter(id, client().getParameter(static_cast<VstInt32>(id)));
    return AUBase::GetParameter(id, scope, element, outValue);
}

OSStatus AUPlug::GetPresets(CFArrayRef* outData) const
{
    // A null outData only asks whether there are presets. Otherwise the caller gets its own
    // reference and has to release it.
    if (outData)
        *outData = static_cast<CFArrayRef>(CFRetain(factoryPresets));
    return noErr;
}

OSStatus AUPlug::NewFactoryPresetSet(const AUPreset& preset)
{
    const SInt32 n = preset.presetNumber;
    if (n < 0 || n >= aeffect->numPrograms)
        return kAudioUnitErr_InvalidPropertyValue;
    // The program is switched first, since takeEffectParameters must read the new program's
    // values.
    client().setProgram(n);
    SetAFactoryPresetAsCurrent(preset);
    takeEffectParameters();
    return noErr;
}

OSStatus AUPlug::RestoreState(CFPropertyListRef data)
{
    if (!data)
        return kAudioUnitErr_InvalidParameter;
    // The base class restores into the global element, so the copy here runs the other way from
    // takeEffectParameters: the element's values overwrite the effect's. It runs even when the
    // status is an error.
    const OSStatus status = AUBase::RestoreState(data);
    for (VstInt32 i = 0; i < aeffect->numParams; ++i) {
        AudioUnitParameterValue value = 0.0f;
        Globals()->GetParameter(static_cast<AudioUnitParameterID>(i), value);
        client().setParameter(i, value);
    }
    return status;
}

OSStatus AUPlug::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 UInt32& outDataSize, Boolean& outWritable)
{
    if (id == kAudioUnitProperty_CocoaUI) {
        outDataSize = sizeof(AudioUnitCocoaViewInfo);
        outWritable = false;
        return noErr;
    }
    if (id == kEffectPointerProperty) {
        outDataSize = sizeof(Effect*);
        outWritable = false;
        return noErr;
    }
    return AUMIDIEffectBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus AUPlug::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* outData)
{
    if (id == kAudioUnitProperty_CocoaUI) {
        // Both references go to the caller. The kit located the bundle when
        // the effect made its editor.
        AudioUnitCocoaViewInfo info;
        info.mCocoaAUViewBundleLocation = CFBundleCopyBundleURL(VSTGUI::gBundleRef);
        info.mCocoaAUViewClass[0] = GetAUCocoaUIViewClassName();
        std::memcpy(outData, &info, sizeof info);
        return noErr;
    }
    if (id == kEffectPointerProperty) {
        std::memcpy(outData, &effect, sizeof effect);
        return noErr;
    }
    return AUMIDIEffectBase::GetProperty(id, scope, element, outData);
}

OSStatus AUPlug::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& inBuffer,
                                    AudioBufferList& outBuffer, UInt32 frames)
{
    // Mono leaves the second pointers null. The input's buffer count decides for both lists, which
    // relies on the equal channel counts in channelInfo.
    float* inputs[2] = {static_cast<float*>(AUBufferList::GetBuffer(inBuffer, 0).mData), nullptr};
    float* outputs[2] = {static_cast<float*>(AUBufferList::GetBuffer(outBuffer, 0).mData), nullptr};
    if (inBuffer.mNumberBuffers == 2) {
        inputs[1] = static_cast<float*>(AUBufferList::GetBuffer(inBuffer, 1).mData);
        outputs[1] = static_cast<float*>(AUBufferList::GetBuffer(outBuffer, 1).mData);
    }
    client().processReplacing(inputs, outputs, static_cast<VstInt32>(frames));
    return noErr;
}

OSStatus AUPlug::HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame)
{
    VstMidiEvent event;
    std::memset(&event, 0, sizeof event);
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = static_cast<VstInt32>(startFrame);
    // The message kind sits in the high four bits of the status and the channel fills the low
    // four: 0x90 with channel 2 gives 0x92.
    event.midiData[0] = static_cast<char>(status | channel);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    VstEvents events;
    std::memset(&events, 0, sizeof events);
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&event);
    client().dispatch(effProcessEvents, 0, 0, &events);
    return noErr;
}

void AUPlug::sendGesture(AudioUnitEventType type, VstInt32 index)
{
    AudioUnitEvent event;
    std::memset(&event, 0, sizeof event);
    event.mEventType = type;
    event.mArgument.mParameter.mAudioUnit = GetComponentInstance();
    event.mArgument.mParameter.mParameterID = static_cast<AudioUnitParameterID>(index);
    event.mArgument.mParameter.mScope = kAudioUnitScope_Global;
    event.mArgument.mParameter.mElement = 0;
    AUEventListenerNotify(nullptr, nullptr, &event);
}

VstIntPtr VST_Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
    if (!effect)
        return 0;
    AUPlug* plug = static_cast<AUPlug*>(effect->user);
    switch (opcode) {
    case audioMasterVersion:
        return 2;
    case audioMasterAutomate: {
        if (!plug || !plug->isParameter(index))
            return 0;
        // A change outside a begin and end pair is wrapped in its own gesture, giving begin, set,
        // end. Inside a pair the flag is already 1, so the value is sent alone and the host sees
        // one continuous gesture.
        if (!plug->gestureOpen[index])
            plug->sendGesture(kAudioUnitEvent_BeginParameterChangeGesture, index);
        AudioUnitParameter parameter = {plug->GetComponentInstance(), static_cast<AudioUnitParameterID>(index),
                                        kAudioUnitScope_Global, 0};
        // The set comes back through SetParameter, which passes the value to the effect and the
        // element.
        AUParameterSet(nullptr, nullptr, &parameter, opt, 0);
        if (!plug->gestureOpen[index])
            plug->sendGesture(kAudioUnitEvent_EndParameterChangeGesture, index);
        return 0;
    }
    case audioMasterBeginEdit:
    case audioMasterEndEdit: {
        if (!plug || !plug->isParameter(index))
            return 0;
        const bool begin = opcode == audioMasterBeginEdit;
        plug->gestureOpen[index] = begin ? 1 : 0;
        plug->sendGesture(begin ? kAudioUnitEvent_BeginParameterChangeGesture : kAudioUnitEvent_EndParameterChangeGesture,
                          index);
        return 1;
    }
    default:
        return 0;
    }
}
