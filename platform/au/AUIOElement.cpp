/*
 * Checks stream formats and lays out an element's sample memory, one block sized by
 * AllocateBuffers that PrepareBuffer then divides among the channels.
 */
#include "platform/au/AUIOElement.h"

#include <cmath>

AUIOElement::AUIOElement(AUBase& audioUnit) : AUElement(audioUnit), format(canonicalAudioUnitFormat(44100.0, 2)) {}

bool AUIOElement::IsCanonical(const AudioStreamBasicDescription& f)
{
    constexpr UInt32 kMaxChannels = 64;
    const UInt32 wanted = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // The channels are not interleaved, so a frame in one buffer is 4 bytes whatever the channel
    // count. The non-mixable flag is ignored.
    return f.mFormatID == kAudioFormatLinearPCM && (f.mFormatFlags & ~kAudioFormatFlagIsNonMixable) == wanted
           && f.mBytesPerPacket == sizeof(Float32) && f.mFramesPerPacket == 1 && f.mBytesPerFrame == sizeof(Float32)
           && f.mBitsPerChannel == 8 * sizeof(Float32) && f.mChannelsPerFrame >= 1
           && f.mChannelsPerFrame <= kMaxChannels && std::isfinite(f.mSampleRate) && f.mSampleRate > 0.0;
}

OSStatus AUIOElement::SetStreamFormat(const AudioStreamBasicDescription& newFormat)
{
    format = newFormat;
    return noErr;
}

void AUIOElement::AllocateBuffers(UInt32 maxFrames)
{
    const UInt32 channels = NumberChannels();
    memory.assign(static_cast<std::size_t>(channels) * maxFrames, 0.0f);
    capacityFrames = maxFrames;
    own.Allocate(channels);
    slice.Allocate(channels);
}

AudioBufferList& AUIOElement::PrepareBuffer(UInt32 frames)
{
    // Channels lie capacityFrames apart, not `frames`: with a capacity of 1156, channel 1 starts
    // at float 1156 even for a 512-frame render. `frames` must not exceed the capacity.
    AudioBufferList& list = own.List();
    for (UInt32 c = 0; c < list.mNumberBuffers; ++c)
        AUBufferList::SetBuffer(list, c,
                                AudioBuffer{1, static_cast<UInt32>(frames * sizeof(Float32)),
                                            memory.data() + static_cast<std::size_t>(c) * capacityFrames});
    return list;
}
