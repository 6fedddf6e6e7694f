#pragma once

#include "platform/au/AUBase.h"

// Base of an effect with one input and one output element: it pulls the
// input through the host's render callback, copies it through while the
// bypass property is on, cuts the render into slices at scheduled parameter
// values, and clears the output when the pulled input was flagged silent.
class AUEffectBase : public AUBase {
public:
    AUEffectBase(ComponentInstance instance, bool inProcessesInPlace = true);

    // Checks the input and output channel counts against SupportedNumChannels.
    OSStatus Initialize() override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, Boolean& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         const void* inData, UInt32 inDataSize) override;
    OSStatus Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                    AudioBufferList& output) override;

    // One render, or one slice of it, from the pulled input to the output.
    virtual OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& inBuffer,
                                        AudioBufferList& outBuffer, UInt32 frames);

    bool IsBypassEffect() const { return mBypassEffect; }
    void SetBypassEffect(bool on) { mBypassEffect = on; }
    bool ProcessesInPlace() const { return mProcessesInPlace; }
    void SetProcessesInPlace(bool inPlace) { mProcessesInPlace = inPlace; }

private:
    OSStatus ProcessScheduledSlices(AudioUnitRenderActionFlags& flags, const AudioBufferList& in,
                                    AudioBufferList& out, UInt32 frames);
    void ApplyRemainingScheduledValues(std::size_t from);

    bool mBypassEffect = false;
    bool mProcessesInPlace;
};
