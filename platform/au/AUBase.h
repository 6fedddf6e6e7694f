#pragma once

#include "platform/au/AUElementCreator.h"
#include "platform/au/AUInputElement.h"
#include "platform/au/AUOutputElement.h"
#include "platform/au/AUScope.h"
#include "platform/au/ComponentBase.h"
#include "platform/au/system/AudioUnitProperties.h"

#include <vector>

// Base of an Audio Unit: the global, input and output scopes with their
// elements and parameter values, the standard properties (formats, parameter
// list and info, presets, class-info state, render callback, slice size),
// property listeners, scheduled parameter events, and the dispatcher of the
// Audio Unit selectors.
class AUBase : public ComponentBase, public AUElementCreator {
public:
    static constexpr UInt32 kDefaultMaxFramesPerSlice = 1156;

    AUBase(ComponentInstance instance, UInt32 numInputElements, UInt32 numOutputElements);
    ~AUBase() override;

    // Makes the elements of every scope once; later calls do nothing.
    void CreateElements();
    AUElement* CreateElement(AudioUnitScope scope, AudioUnitElement element) override;
    void PostConstructor() override { CreateElements(); }

    // Overridable operations, in the order units override them.
    virtual OSStatus Initialize() { return noErr; }
    virtual void Cleanup() {}
    virtual OSStatus Reset(AudioUnitScope scope, AudioUnitElement element);
    // Properties beyond the standard ones the base answers itself.
    virtual OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& outDataSize, Boolean& outWritable);
    virtual OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void* outData);
    virtual OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* inData, UInt32 inDataSize);
    virtual OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue& outValue);
    virtual OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                  AudioUnitParameterValue value, UInt32 bufferOffsetInFrames);
    virtual OSStatus ScheduleParameter(const AudioUnitParameterEvent* events, UInt32 numEvents);
    virtual OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info);
    virtual OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings);
    virtual OSStatus SaveState(CFPropertyListRef* outData);
    virtual OSStatus RestoreState(CFPropertyListRef data);
    // The factory presets: an array of AUPreset pointers the unit keeps
    // owning, retained for the caller. With a null out, only whether there are any.
    virtual OSStatus GetPresets(CFArrayRef* outData) const;
    virtual OSStatus NewFactoryPresetSet(const AUPreset& preset);
    virtual OSStatus NewCustomPresetSet(const AUPreset& preset);
    // The channel configurations the unit supports; 0 when any equal counts do.
    virtual UInt32 SupportedNumChannels(const AUChannelInfo** outInfo);
    virtual bool StreamFormatWritable(AudioUnitScope scope, AudioUnitElement element);
    virtual bool ValidFormat(AudioUnitScope scope, AudioUnitElement element, const AudioStreamBasicDescription& format);
    virtual OSStatus ChangeStreamFormat(AudioUnitScope scope, AudioUnitElement element,
                                        const AudioStreamBasicDescription& previousFormat,
                                        const AudioStreamBasicDescription& newFormat);
    virtual Float64 GetLatency() { return 0.0; }
    virtual bool SupportsTail() { return false; }
    virtual Float64 GetTailTime() { return 0.0; }
    // One render of the output element 0 into `output`, whose buffers are set.
    virtual OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                            AudioBufferList& output) = 0;

    bool IsInitialized() const { return mInitialized; }
    UInt32 GetMaxFramesPerSlice() const { return mMaxFramesPerSlice; }
    AUScope& GetScope(AudioUnitScope scope);
    // Null for a scope or element the unit does not have.
    AUElement* GetElement(AudioUnitScope scope, AudioUnitElement element);
    AUElement* Globals() { return mGlobal.GetElement(0); }
    AUInputElement* GetInput(AudioUnitElement element);
    AUOutputElement* GetOutput(AudioUnitElement element);
    AUIOElement* GetIOElement(AudioUnitScope scope, AudioUnitElement element);

    // The present preset: number (-1 for a user's own state) and name.
    AUPreset GetCurrentPreset() const { return mCurrentPreset; }
    // Makes a factory preset the present one; its name, when it has none,
    // from the factory list. False when the number is not a factory preset's.
    bool SetAFactoryPresetAsCurrent(const AUPreset& preset);

    // Tells the property's listeners.
    void PropertyChanged(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element);

    OSStatus DoInitialize();
    void DoCleanup();
    OSStatus DoRender(AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp, UInt32 bus, UInt32 frames,
                      AudioBufferList* ioData);

    static OSStatus ComponentEntryDispatch(ComponentParameters* params, AUBase* This);

protected:
    // A point where a scheduled parameter takes a value, in frames from the
    // start of the render; a ramp gives two.
    struct ScheduledValue {
        UInt32 offset;
        AudioUnitScope scope;
        AudioUnitElement element;
        AudioUnitParameterID id;
        AudioUnitParameterValue value;
    };
    // The render's scheduled values in order of their offsets.
    std::vector<ScheduledValue>& ScheduledValues();
    bool HasScheduledValues() const { return !mScheduled.empty(); }
    void SetScheduledValue(const ScheduledValue& v);

private:
    OSStatus DispatchGetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                     UInt32& outDataSize, Boolean& outWritable);
    OSStatus DispatchGetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 void* outData);
    OSStatus DispatchSetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                 const void* inData, UInt32 inDataSize);
    OSStatus SetStreamFormatProperty(AudioUnitScope scope, AudioUnitElement element,
                                     const AudioStreamBasicDescription& format);
    OSStatus SetPresentPreset(const AUPreset& preset);
    OSStatus SetMaxFramesPerSlice(UInt32 frames);
    void AllocateBuffers();
    void SetCurrentPreset(SInt32 number, CFStringRef name);
    OSStatus GetScopeAndElement(AudioUnitScope scope, AudioUnitElement element, AUElement*& out);

    struct PropertyListener {
        AudioUnitPropertyID id;
        AudioUnitPropertyListenerProc proc;
        void* userData;
    };

    UInt32 mNumInputElements;
    UInt32 mNumOutputElements;
    bool mElementsCreated = false;
    bool mInitialized = false;
    UInt32 mMaxFramesPerSlice = kDefaultMaxFramesPerSlice;
    AUScope mGlobal;
    AUScope mInput;
    AUScope mOutput;
    AUPreset mCurrentPreset;
    std::vector<PropertyListener> mPropertyListeners;
    std::vector<ScheduledValue> mScheduled;
};
