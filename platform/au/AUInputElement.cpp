/*
 * Fetches input through the host's callback and accepts the resulting list only after checking its
 * shape; `pulled` stays null on every failure.
 */
#include "platform/au/AUInputElement.h"

OSStatus AUInputElement::PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp,
                                   AudioUnitElement element, UInt32 frames, AudioBufferList*& pulled)
{
    pulled = nullptr;
    if (!renderCallback.inputProc)
        return kAudioUnitErr_NoConnection;
    // The pointers are set anew on each pull, since the previous callback may have replaced them.
    AudioBufferList& list = PrepareBuffer(frames);
    const UInt32 channels = list.mNumberBuffers;
    const OSStatus status = renderCallback.inputProc(renderCallback.inputProcRefCon, &flags, &timeStamp, element,
                                                     frames, &list);
    if (status != noErr)
        return status;
    if (list.mNumberBuffers != channels)
        return kAudio_ParamError;
    // For 512 frames each buffer must report at least 2048 bytes.
    for (UInt32 c = 0; c < channels; ++c) {
        const AudioBuffer b = AUBufferList::GetBuffer(list, c);
        if (!b.mData || b.mDataByteSize < frames * sizeof(Float32))
            return kAudio_ParamError;
    }
    pulled = &list;
    return noErr;
}
