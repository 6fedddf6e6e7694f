#pragma once

#include "platform/au/system/CoreAudioTypes.h"

#include <cstring>
#include <memory>

// Storage for an AudioBufferList of a fixed number of buffers, made before
// rendering so that the render path only fills it in.
class AUBufferList {
public:
    AUBufferList() = default;
    explicit AUBufferList(UInt32 numberBuffers) { Allocate(numberBuffers); }

    void Allocate(UInt32 numberBuffers)
    {
        storage.reset(new std::max_align_t[(audioBufferListSize(numberBuffers) + sizeof(std::max_align_t) - 1)
                                           / sizeof(std::max_align_t)]);
        std::memset(storage.get(), 0, audioBufferListSize(numberBuffers));
        List().mNumberBuffers = numberBuffers;
    }
    bool IsAllocated() const { return storage != nullptr; }
    AudioBufferList& List() { return *reinterpret_cast<AudioBufferList*>(storage.get()); }

    // The buffers of a list, read and written through its bytes so that lists
    // longer than their declared one-entry array stay within bounds.
    static AudioBuffer GetBuffer(const AudioBufferList& list, UInt32 i)
    {
        AudioBuffer b;
        std::memcpy(&b, address(list, i), sizeof b);
        return b;
    }
    static void SetBuffer(AudioBufferList& list, UInt32 i, const AudioBuffer& b)
    {
        std::memcpy(const_cast<unsigned char*>(address(list, i)), &b, sizeof b);
    }
    static void ZeroBuffers(AudioBufferList& list)
    {
        for (UInt32 i = 0; i < list.mNumberBuffers; ++i) {
            const AudioBuffer b = GetBuffer(list, i);
            if (b.mData)
                std::memset(b.mData, 0, b.mDataByteSize);
        }
    }

private:
    static const unsigned char* address(const AudioBufferList& list, UInt32 i)
    {
        return reinterpret_cast<const unsigned char*>(&list) + offsetof(AudioBufferList, mBuffers)
               + sizeof(AudioBuffer) * i;
    }

    std::unique_ptr<std::max_align_t[]> storage;
};
