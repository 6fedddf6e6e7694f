/*
 * Renders an effect by pulling input 0 and handing it to ProcessBufferLists, which a subclass
 * overrides with its signal processing. Render picks one of three paths: a plain copy under
 * bypass, one call for the whole render, or several calls split where scheduled parameter values
 * fall. The bypass and in-place flags, set through the properties or the setters, are read at each
 * render. The split path borrows the spare lists of the input and output elements, so those must
 * be allocated first.
 */
#include "platform/au/AUEffectBase.h"

#include <algorithm>
#include <cstring>

namespace {

// Channel c of `from` into channel c of `to`; channels `from` lacks are cleared.
void copyBuffers(const AudioBufferList& from, AudioBufferList& to, UInt32 frames)
{
    for (UInt32 c = 0; c < to.mNumberBuffers; ++c) {
        const AudioBuffer target = AUBufferList::GetBuffer(to, c);
        if (c < from.mNumberBuffers) {
            const AudioBuffer source = AUBufferList::GetBuffer(from, c);
            // Equal pointers mean the samples are already there, as when bypass copies the output
            // list onto itself after the in-place copy.
            if (source.mData != target.mData)
                std::memmove(target.mData, source.mData, frames * sizeof(Float32));
        } else {
            std::memset(target.mData, 0, frames * sizeof(Float32));
        }
    }
}

// `slice` over frames [start, start + frames) of `whole`.
void sliceOf(const AudioBufferList& whole, AudioBufferList& slice, UInt32 start, UInt32 frames)
{
    // No samples are copied: the slice points into the memory of `whole`. With start 128 and
    // frames 384, each pointer moves on by 128 floats, or 512 bytes, and the size becomes 1536
    // bytes. The slice needs room for as many entries as `whole` has.
    slice.mNumberBuffers = whole.mNumberBuffers;
    for (UInt32 c = 0; c < whole.mNumberBuffers; ++c) {
        AudioBuffer b = AUBufferList::GetBuffer(whole, c);
        b.mData = static_cast<Float32*>(b.mData) + start;
        b.mDataByteSize = frames * static_cast<UInt32>(sizeof(Float32));
        AUBufferList::SetBuffer(slice, c, b);
    }
}

UInt32 readUInt32(const void* data)
{
    UInt32 v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

void writeUInt32(void* data, UInt32 v)
{
    std::memcpy(data, &v, sizeof v);
}

}  // namespace

AUEffectBase::AUEffectBase(ComponentInstance instance, bool inProcessesInPlace)
    : AUBase(instance, 1, 1), mProcessesInPlace(inProcessesInPlace)
{
}

OSStatus AUEffectBase::Initialize()
{
    const SInt16 in = static_cast<SInt16>(GetInput(0)->NumberChannels());
    const SInt16 out = static_cast<SInt16>(GetOutput(0)->NumberChannels());
    const AUChannelInfo* infos = nullptr;
    const UInt32 count = SupportedNumChannels(&infos);
    if (count == 0)
        return in == out ? noErr : kAudioUnitErr_FormatNotSupported;
    for (UInt32 i = 0; i < count; ++i) {
        const AUChannelInfo& info = infos[i];
        // The pair -1/-1 demands equal counts, so 2 in and 2 out pass but 1 in and 2 out do not.
        // In other pairs a negative count matches any number on its side: -1/2 takes any input
        // with a stereo output.
        const bool anyEqual = info.inChannels == -1 && info.outChannels == -1;
        if (anyEqual ? in == out
                     : (info.inChannels < 0 || info.inChannels == in) && (info.outChannels < 0 || info.outChannels == out))
            return noErr;
    }
    return kAudioUnitErr_FormatNotSupported;
}

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& outDataSize, Boolean& outWritable)
{
    if (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing) {
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   void* outData)
{
    if (id == kAudioUnitProperty_BypassEffect) {
        writeUInt32(outData, mBypassEffect ? 1 : 0);
        return noErr;
    }
    if (id == kAudioUnitProperty_InPlaceProcessing) {
        writeUInt32(outData, mProcessesInPlace ? 1 : 0);
        return noErr;
    }
    return AUBase::GetProperty(id, scope, element, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   const void* inData, UInt32 inDataSize)
{
    if (id == kAudioUnitProperty_BypassEffect) {
        const bool on = readUInt32(inData) != 0;
        // Writing the value already held causes neither a reset nor a notification.
        if (on != mBypassEffect) {
            // Leaving bypass starts the effect afresh.
            if (!on && IsInitialized())
                Reset(kAudioUnitScope_Global, 0);
            mBypassEffect = on;
            PropertyChanged(id, scope, element);
        }
        return noErr;
    }
    if (id == kAudioUnitProperty_InPlaceProcessing) {
        mProcessesInPlace = readUInt32(inData) != 0;
        PropertyChanged(id, scope, element);
        return noErr;
    }
    return AUBase::SetProperty(id, scope, element, inData, inDataSize);
}

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, UInt32 frames,
                              AudioBufferList& output)
{
    AUInputElement* input = GetInput(0);
    if (!input->HasConnection())
        return kAudioUnitErr_NoConnection;
    AudioBufferList* pulled = nullptr;
    OSStatus status = input->PullInput(flags, timeStamp, 0, frames, pulled);
    if (status != noErr)
        return status;
    const AudioBufferList* in = pulled;
    // In place, the input is first copied to the output, so ProcessBufferLists gets one list as
    // both source and destination and must cope with overwriting what it reads.
    if (mProcessesInPlace) {
        copyBuffers(*pulled, output, frames);
        in = &output;
    }
    if (mBypassEffect) {
        copyBuffers(*in, output, frames);
        // Bypass skips the processing but still takes over the scheduled values, so the parameters
        // are up to date when the effect resumes.
        ApplyRemainingScheduledValues(0);
    } else if (!HasScheduledValues()) {
        status = ProcessBufferLists(flags, *in, output, frames);
    } else {
        status = ProcessScheduledSlices(flags, *in, output, frames);
    }
    if ((flags & kAudioUnitRenderAction_OutputIsSilence) && !mProcessesInPlace)
        AUBufferList::ZeroBuffers(output);
    return status;
}

OSStatus AUEffectBase::ProcessScheduledSlices(AudioUnitRenderActionFlags& flags, const AudioBufferList& in,
                                              AudioBufferList& out, UInt32 frames)
{
    const std::vector<ScheduledValue>& values = ScheduledValues();
    AudioBufferList& inSlice = GetInput(0)->SliceList();
    AudioBufferList& outSlice = GetOutput(0)->SliceList();
    std::size_t next = 0;
    UInt32 start = 0;
    // With 512 frames and offsets 0, 128, 128 and 600, the first value is set before slice 0 to
    // 128, the next two before slice 128 to 512, and the last after the loop. This relies on the
    // values being in offset order.
    while (start < frames) {
        while (next < values.size() && values[next].offset <= start)
            SetScheduledValue(values[next++]);
        // Values at or before start are consumed by now, so the next offset lies beyond start and
        // the slice has at least one frame; an empty slice would stall the loop.
        const UInt32 end = next < values.size() ? std::min(frames, values[next].offset) : frames;
        sliceOf(in, inSlice, start, end - start);
        sliceOf(out, outSlice, start, end - start);
        const OSStatus status = ProcessBufferLists(flags, inSlice, outSlice, end - start);
        if (status != noErr)
            return status;
        start = end;
    }
    ApplyRemainingScheduledValues(next);
    return noErr;
}

void AUEffectBase::ApplyRemainingScheduledValues(std::size_t from)
{
    const std::vector<ScheduledValue>& values = ScheduledValues();
    for (std::size_t i = from; i < values.size(); ++i)
        SetScheduledValue(values[i]);
}

OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList&, AudioBufferList&,
                                          UInt32)
{
    // Without an override, a render that is not bypassed fails with this status.
    return kAudio_UnimplementedError;
}
