#pragma once

#include "platform/au/AUIOElement.h"

// An input element: the host's render callback and the pull through it.
class AUInputElement : public AUIOElement {
public:
    explicit AUInputElement(AUBase& audioUnit) : AUIOElement(audioUnit) {}

    void SetInputCallback(const AURenderCallbackStruct& callback) { renderCallback = callback; }
    bool HasConnection() const { return renderCallback.inputProc != nullptr; }

    // Asks the host for frames of input into the element's own buffers. The
    // callback may point the list at buffers of its own; `pulled` is the list
    // the input is in. kAudio_ParamError when the callback leaves the list unusable.
    OSStatus PullInput(AudioUnitRenderActionFlags& flags, const AudioTimeStamp& timeStamp, AudioUnitElement element,
                       UInt32 frames, AudioBufferList*& pulled);

private:
    AURenderCallbackStruct renderCallback{};
};
