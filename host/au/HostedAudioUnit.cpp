/*
 * Drives one Audio Unit instance from opening to rendering, mostly by getting and setting
 * properties in its global scope. An instance is opened, configured, initialized and then
 * processed, and close undoes this in reverse. During process the unit calls back into pullInput
 * for its input, and the two share currentInputs, which is set just for the length of that render.
 * CoreFoundation objects received from the unit are turned into plain strings before their
 * references are released.
 */
#include "host/au/HostedAudioUnit.h"

#include "host/au/CFText.h"

#include <climits>
#include <cstring>
#include <string>

HostedAudioUnit::~HostedAudioUnit()
{
    close();
}

OSStatus HostedAudioUnit::open(AudioComponent component)
{
    close();
    return OpenAComponent(component, &instance);
}

bool HostedAudioUnit::open(const std::string& path, AudioUnitBundle& bundle, std::string& error)
{
    // The bundle stays with the caller, and its destructor unregisters the component opened here.
    if (!bundle.load(path, error))
        return false;
    const OSStatus status = open(bundle.component());
    if (status != noErr) {
        error = "cannot open the component of '" + path + "': " + statusText(status);
        return false;
    }
    return true;
}

std::string HostedAudioUnit::statusText(OSStatus status)
{
    return "status " + std::to_string(status);
}

void HostedAudioUnit::close()
{
    // Clearing instance at the end makes a second close do nothing, so the destructor can follow
    // an explicit one.
    if (!instance)
        return;
    AudioUnitUninitialize(instance);
    CloseComponent(instance);
    instance = nullptr;
}

namespace {

// A global property whose size is a whole number of T: its size first, then
// its entries; empty when the unit refuses either.
template <typename T>
std::vector<T> arrayProperty(AudioUnit unit, AudioUnitPropertyID id)
{
    // A call without a data pointer asks for the size alone: 12 bytes of 4-byte IDs give 3
    // entries. With a size of 0 the second call is skipped.
    UInt32 size = 0;
    if (AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, nullptr, &size) != noErr)
        return {};
    std::vector<T> entries(size / sizeof(T));
    if (!entries.empty() && AudioUnitGetProperty(unit, id, kAudioUnitScope_Global, 0, entries.data(), &size) != noErr)
        return {};
    return entries;
}

}  // namespace

std::vector<AudioUnitParameterID> HostedAudioUnit::parameterList()
{
    return arrayProperty<AudioUnitParameterID>(instance, kAudioUnitProperty_ParameterList);
}

OSStatus HostedAudioUnit::parameterInfo(AudioUnitParameterID id, ParameterInfo& info)
{
    AudioUnitParameterInfo raw;
    // Fields the unit leaves alone then read as zero, and its name as empty.
    std::memset(&raw, 0, sizeof raw);
    UInt32 size = sizeof raw;
    const OSStatus status =
        AudioUnitGetProperty(instance, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &raw, &size);
    if (status != noErr)
        return status;
    // The CoreFoundation name wins over the fixed array when the unit offers both.
    if ((raw.flags & kAudioUnitParameterFlag_HasCFNameString) && raw.cfNameString) {
        info.name = cfText(raw.cfNameString);
        // The flag says the reference is passed to the host; without it the string still belongs
        // to the unit. The text has been copied by now.
        if (raw.flags & kAudioUnitParameterFlag_CFNameRelease)
            CFRelease(raw.cfNameString);
    } else {
        // strnlen stops at the array's end, so a name that fills it needs no terminator.
        info.name.assign(raw.name, strnlen(raw.name, sizeof raw.name));
    }
    info.minValue = raw.minValue;
    info.maxValue = raw.maxValue;
    info.defaultValue = raw.defaultValue;
    info.flags = raw.flags;
    return noErr;
}

OSStatus HostedAudioUnit::getParameter(AudioUnitParameterID id, AudioUnitParameterValue& value)
{
    return AudioUnitGetParameter(instance, id, kAudioUnitScope_Global, 0, &value);
}

OSStatus HostedAudioUnit::setParameter(AudioUnitParameterID id, AudioUnitParameterValue value)
{
    return AudioUnitSetParameter(instance, id, kAudioUnitScope_Global, 0, value, 0);
}

std::vector<HostedAudioUnit::Preset> HostedAudioUnit::factoryPresets()
{
    std::vector<Preset> out;
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof presets;
    if (AudioUnitGetProperty(instance, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets, &size) != noErr
        || !presets)
        return out;
    // The entries point at presets reached through the array, so numbers and names are copied out
    // before it is released.
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
        const AUPreset* p = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
        out.push_back({p->presetNumber, cfText(p->presetName)});
    }
    CFRelease(presets);
    return out;
}

HostedAudioUnit::Preset HostedAudioUnit::presentPreset()
{
    AUPreset preset{};
    UInt32 size = sizeof preset;
    // A refusal is reported as number -1 with an empty name.
    if (AudioUnitGetProperty(instance, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset, &size) != noErr)
        return {-1, ""};
    Preset out{preset.presetNumber, cfText(preset.presetName)};
    if (preset.presetName)
        CFRelease(preset.presetName);
    return out;
}

OSStatus HostedAudioUnit::setPresentPreset(SInt32 number)
{
    // As hosts do: the number and the name from the unit's own list.
    AUPreset preset{number, nullptr};
    // The name put into the preset is borrowed from this list, so the list is released only after
    // the property has been set. A number not in the list goes to the unit with a null name.
    CFArrayRef presets = nullptr;
    UInt32 size = sizeof presets;
    if (AudioUnitGetProperty(instance, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets, &size) == noErr
        && presets) {
        for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
            const AUPreset* p = static_cast<const AUPreset*>(CFArrayGetValueAtIndex(presets, i));
            if (p->presetNumber == number)
                preset.presetName = p->presetName;
        }
    }
    const OSStatus status = AudioUnitSetProperty(instance, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                                 &preset, sizeof preset);
    if (presets)
        CFRelease(presets);
    return status;
}

std::vector<AUChannelInfo> HostedAudioUnit::channelConfigurations()
{
    return arrayProperty<AUChannelInfo>(instance, kAudioUnitProperty_SupportedNumChannels);
}

OSStatus HostedAudioUnit::cocoaView(std::string& bundlePath, std::string& className)
{
    AudioUnitCocoaViewInfo info{};
    UInt32 size = sizeof info;
    const OSStatus status =
        AudioUnitGetProperty(instance, kAudioUnitProperty_CocoaUI, kAudioUnitScope_Global, 0, &info, &size);
    if (status != noErr)
        return status;
    char path[PATH_MAX] = {};
    // The location is a URL; true resolves it against its base, and one that does not fit the
    // buffer gives an empty path.
    bundlePath = info.mCocoaAUViewBundleLocation
                         && CFURLGetFileSystemRepresentation(info.mCocoaAUViewBundleLocation, true,
                                                             reinterpret_cast<UInt8*>(path), sizeof path)
                     ? path
                     : "";
    className = cfText(info.mCocoaAUViewClass[0]);
    CFRelease(info.mCocoaAUViewBundleLocation);
    CFRelease(info.mCocoaAUViewClass[0]);
    return noErr;
}

OSStatus HostedAudioUnit::saveState(CFPropertyListRef& state)
{
    // Cleared first, so a refusal that writes nothing leaves null and no stale reference.
    state = nullptr;
    UInt32 size = sizeof state;
    return AudioUnitGetProperty(instance, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size);
}

OSStatus HostedAudioUnit::restoreState(CFPropertyListRef state)
{
    // The property's value is the reference itself, hence its address and the size of a pointer.
    return AudioUnitSetProperty(instance, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state);
}

OSStatus HostedAudioUnit::configure(Float64 sampleRate, UInt32 channelCount, UInt32 maxFrames)
{
    // Input and output get the same format, so the unit must accept equal channel counts on both
    // sides. The first refusal ends the configuration, before this object's own channel count
    // changes.
    const AudioStreamBasicDescription format = canonicalAudioUnitFormat(sampleRate, channelCount);
    for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output}) {
        const OSStatus status =
            AudioUnitSetProperty(instance, kAudioUnitProperty_StreamFormat, scope, 0, &format, sizeof format);
        if (status != noErr)
            return status;
    }
    OSStatus status = AudioUnitSetProperty(instance, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0,
                                           &maxFrames, sizeof maxFrames);
    if (status != noErr)
        return status;
    // The unit keeps this object's address for its callbacks, so the object has to stay where it
    // is while the instance can render.
    AURenderCallbackStruct callback{pullInput, this};
    status = AudioUnitSetProperty(instance, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                  sizeof callback);
    if (status != noErr)
        return status;
    channels = channelCount;
    outputList.Allocate(channels);
    // Sample time starts again at 0 and is the one field marked valid.
    timeStamp = AudioTimeStamp{};
    timeStamp.mFlags = kAudioTimeStampSampleTimeValid;
    return noErr;
}

OSStatus HostedAudioUnit::initialize()
{
    return AudioUnitInitialize(instance);
}

OSStatus HostedAudioUnit::process(const float* const* inputs, float* const* outputs, UInt32 frames)
{
    AudioBufferList& list = outputList.List();
    // One single-channel buffer for each channel, aimed at the caller's memory: 512 frames make
    // 2048 bytes. The pointers are set again for each call, as the caller may pass other buffers.
    for (UInt32 c = 0; c < channels; ++c)
        AUBufferList::SetBuffer(list, c, AudioBuffer{1, static_cast<UInt32>(frames * sizeof(float)), outputs[c]});
    currentInputs = inputs;
    renderFlags = 0;
    const OSStatus status = AudioUnitRender(instance, &renderFlags, &timeStamp, 0, frames, &list);
    // A pull outside a render then finds no input and gets kAudioUnitErr_NoConnection.
    currentInputs = nullptr;
    // Time moves on even when the render failed: calls of 512 frames are stamped 0, 512, 1024.
    timeStamp.mSampleTime += frames;
    return status;
}

OSStatus HostedAudioUnit::pullInput(void* refCon, AudioUnitRenderActionFlags* flags, const AudioTimeStamp*, UInt32,
                                    UInt32 frames, AudioBufferList* ioData)
{
    HostedAudioUnit* self = static_cast<HostedAudioUnit*>(refCon);
    if (!self->currentInputs)
        return kAudioUnitErr_NoConnection;
    // Bounded by both counts, so neither the unit's buffer list nor the caller's inputs are read
    // past their end.
    for (UInt32 c = 0; c < ioData->mNumberBuffers && c < self->channels; ++c) {
        const AudioBuffer b = AUBufferList::GetBuffer(*ioData, c);
        std::memcpy(b.mData, self->currentInputs[c], frames * sizeof(float));
    }
    // Added to the flags already there; the samples have been copied all the same.
    if (self->inputSilent)
        *flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}
