#pragma once

#include "platform/au/AUBufferList.h"
#include "platform/au/AUElement.h"

#include <vector>

// An input or output element: its stream format and the sample memory the
// unit renders through, made when the unit is initialized.
class AUIOElement : public AUElement {
public:
    explicit AUIOElement(AUBase& audioUnit);

    // Whether a format is canonicalAudioUnitFormat's, the only one accepted.
    static bool IsCanonical(const AudioStreamBasicDescription& format);

    const AudioStreamBasicDescription& GetStreamFormat() const { return format; }
    virtual OSStatus SetStreamFormat(const AudioStreamBasicDescription& newFormat);
    UInt32 NumberChannels() const { return format.mChannelsPerFrame; }

    // Memory for maxFrames frames of every channel.
    void AllocateBuffers(UInt32 maxFrames);
    // The element's own list over its memory, each buffer sized for frames.
    AudioBufferList& PrepareBuffer(UInt32 frames);
    // A spare list with one entry per channel, for views into other buffers.
    AudioBufferList& SliceList() { return slice.List(); }

private:
    AudioStreamBasicDescription format;
    std::vector<float> memory;
    UInt32 capacityFrames = 0;
    AUBufferList own;
    AUBufferList slice;
};
