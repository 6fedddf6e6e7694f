#pragma once

#include "platform/au/system/AUComponent.h"

class AUBase;

// MIDI input of a unit: each message with a status byte is split into its
// status (upper four bits) and channel (lower four) and handed on.
class AUMIDIBase {
public:
    explicit AUMIDIBase(AUBase& audioUnit) : audioUnit(audioUnit) {}
    virtual ~AUMIDIBase() = default;
    AUMIDIBase(const AUMIDIBase&) = delete;
    AUMIDIBase& operator=(const AUMIDIBase&) = delete;

    // Messages without a status byte are dropped.
    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);

protected:
    virtual OSStatus HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame);

    AUBase& audioUnit;
};
