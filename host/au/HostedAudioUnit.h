#pragma once

#include "host/au/AudioUnitBundle.h"
#include "platform/au/AUBufferList.h"
#include "platform/au/system/AudioUnitProperties.h"

#include <string>
#include <vector>

// One open instance of an Audio Unit, driven as a host drives it: through
// the Audio Unit calls only. Rendering pulls the input through a render
// callback and renders into the host's own output buffers; once configured,
// process() allocates nothing.
class HostedAudioUnit {
public:
    struct ParameterInfo {
        std::string name;
        AudioUnitParameterValue minValue = 0, maxValue = 0, defaultValue = 0;
        AudioUnitParameterOptions flags = 0;
    };
    struct Preset {
        SInt32 number;
        std::string name;
    };

    HostedAudioUnit() = default;
    ~HostedAudioUnit();
    HostedAudioUnit(const HostedAudioUnit&) = delete;
    HostedAudioUnit& operator=(const HostedAudioUnit&) = delete;

    OSStatus open(AudioComponent component);
    // Loads the bundle at `path` into `bundle` and opens an instance of its
    // component; on failure returns false and sets error to one line.
    bool open(const std::string& path, AudioUnitBundle& bundle, std::string& error);
    // A status as messages give it.
    static std::string statusText(OSStatus status);
    // Uninitializes and closes the instance; the object can open another.
    void close();
    AudioUnit unit() const { return instance; }

    std::vector<AudioUnitParameterID> parameterList();
    OSStatus parameterInfo(AudioUnitParameterID id, ParameterInfo& info);
    OSStatus getParameter(AudioUnitParameterID id, AudioUnitParameterValue& value);
    OSStatus setParameter(AudioUnitParameterID id, AudioUnitParameterValue value);

    std::vector<Preset> factoryPresets();
    Preset presentPreset();
    OSStatus setPresentPreset(SInt32 number);
    std::vector<AUChannelInfo> channelConfigurations();
    // The view's bundle location and class name from the Cocoa UI property.
    OSStatus cocoaView(std::string& bundlePath, std::string& className);

    // A new class-info dictionary (the caller releases it).
    OSStatus saveState(CFPropertyListRef& state);
    OSStatus restoreState(CFPropertyListRef state);

    // Input and output formats, the slice size and the input callback; then
    // initialize. The unit must be uninitialized.
    OSStatus configure(Float64 sampleRate, UInt32 channels, UInt32 maxFrames);
    OSStatus initialize();
    // Renders frames (at most maxFrames) of the configured channels; the
    // action flags of the render are kept for inspection.
    OSStatus process(const float* const* inputs, float* const* outputs, UInt32 frames);
    AudioUnitRenderActionFlags lastRenderFlags() const { return renderFlags; }
    // Asks the callback to flag the pulled input as silence.
    void flagInputSilent(bool silent) { inputSilent = silent; }

private:
    static OSStatus pullInput(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                              UInt32 bus, UInt32 frames, AudioBufferList* ioData);

    AudioUnit instance = nullptr;
    UInt32 channels = 0;
    AUBufferList outputList;
    const float* const* currentInputs = nullptr;
    AudioTimeStamp timeStamp{};
    AudioUnitRenderActionFlags renderFlags = 0;
    bool inputSilent = false;
};
