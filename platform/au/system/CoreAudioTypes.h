/*
 * Fixed-layout records for audio crossing the Audio Unit interface, with two helpers that build or
 * measure them. A stream format says how samples are arranged, a buffer list points at the sample
 * memory, and a time stamp says when the samples apply. The structs own nothing and free nothing.
 * The size checks at the end hold the layouts in place on 64-bit Intel builds.
 */
#pragma once

// The audio records that the Audio Unit interfaces pass: buffers, buffer
// lists, stream formats and time stamps, laid out as the platform publishes them.

#include "platform/au/system/MacTypes.h"

#include <cstddef>

constexpr OSStatus kAudio_UnimplementedError = -4;
constexpr OSStatus kAudio_FileNotFoundError = -43;
constexpr OSStatus kAudio_ParamError = -50;
constexpr OSStatus kAudio_MemFullError = -108;

struct AudioBuffer {
    UInt32 mNumberChannels;
    UInt32 mDataByteSize;
    void* mData;
};

// Variable length: mNumberBuffers entries.
struct AudioBufferList {
    UInt32 mNumberBuffers;
    AudioBuffer mBuffers[1];
};

// The size of a buffer list with the given number of buffers.
constexpr std::size_t audioBufferListSize(UInt32 numberBuffers)
{
    // A count of zero is sized as one, so the result is never smaller than the declared struct.
    // With 16-byte buffers starting at offset 8, two buffers need 8 + 32 = 40 bytes, and zero or
    // one needs 24.
    return offsetof(AudioBufferList, mBuffers) + sizeof(AudioBuffer) * (numberBuffers ? numberBuffers : 1);
}

struct AudioStreamBasicDescription {
    Float64 mSampleRate;
    UInt32 mFormatID;
    UInt32 mFormatFlags;
    UInt32 mBytesPerPacket;
    UInt32 mFramesPerPacket;
    UInt32 mBytesPerFrame;
    UInt32 mChannelsPerFrame;
    UInt32 mBitsPerChannel;
    UInt32 mReserved;
};

constexpr UInt32 kAudioFormatLinearPCM = fourCC("lpcm");

enum : UInt32 {
    kAudioFormatFlagIsFloat = 1u << 0,
    kAudioFormatFlagIsBigEndian = 1u << 1,
    kAudioFormatFlagIsSignedInteger = 1u << 2,
    kAudioFormatFlagIsPacked = 1u << 3,
    kAudioFormatFlagIsAlignedHigh = 1u << 4,
    kAudioFormatFlagIsNonInterleaved = 1u << 5,
    kAudioFormatFlagIsNonMixable = 1u << 6,
    // No big-endian bit is set, so this means native order only on a little-endian machine.
    kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked,
};

// Float32, packed, non-interleaved linear PCM: the format Audio Units exchange.
inline AudioStreamBasicDescription canonicalAudioUnitFormat(Float64 sampleRate, UInt32 channels)
{
    // Value initialisation zeroes mReserved, which is not assigned below.
    AudioStreamBasicDescription f{};
    f.mSampleRate = sampleRate;
    f.mFormatID = kAudioFormatLinearPCM;
    f.mFormatFlags = kAudioFormatFlagsNativeFloatPacked | kAudioFormatFlagIsNonInterleaved;
    // Non-interleaved data keeps each channel in its own buffer, so packet and frame sizes count
    // one channel: 4 bytes whether channels is 1 or 2.
    f.mBytesPerPacket = sizeof(Float32);
    f.mFramesPerPacket = 1;
    f.mBytesPerFrame = sizeof(Float32);
    f.mChannelsPerFrame = channels;
    f.mBitsPerChannel = 8 * sizeof(Float32);
    return f;
}

struct SMPTETime {
    SInt16 mSubframes;
    SInt16 mSubframeDivisor;
    UInt32 mCounter;
    UInt32 mType;
    UInt32 mFlags;
    SInt16 mHours;
    SInt16 mMinutes;
    SInt16 mSeconds;
    SInt16 mFrames;
};

struct AudioTimeStamp {
    Float64 mSampleTime;
    UInt64 mHostTime;
    Float64 mRateScalar;
    UInt64 mWordClockTime;
    SMPTETime mSMPTETime;
    UInt32 mFlags;
    UInt32 mReserved;
};

// A bit in AudioTimeStamp's mFlags marks the matching field as filled in.
enum : UInt32 {
    kAudioTimeStampSampleTimeValid = 1u << 0,
    kAudioTimeStampHostTimeValid = 1u << 1,
};

#if defined(__x86_64__)
static_assert(sizeof(AudioBuffer) == 16, "AudioBuffer layout");
static_assert(sizeof(AudioBufferList) == 24, "AudioBufferList layout");
static_assert(sizeof(AudioStreamBasicDescription) == 40, "AudioStreamBasicDescription layout");
static_assert(sizeof(SMPTETime) == 24, "SMPTETime layout");
static_assert(sizeof(AudioTimeStamp) == 64, "AudioTimeStamp layout");
#endif
