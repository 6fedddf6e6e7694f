/*
 * Splits MIDI messages for a handler that subclasses override; the default accepts and ignores
 * them.
 */
#include "platform/au/AUMIDIBase.h"

OSStatus AUMIDIBase::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
    if ((status & 0x80) == 0)
        return noErr;
    // 0x93 becomes status 0x90 and channel 3.
    return HandleMidiEvent(static_cast<UInt8>(status & 0xF0), static_cast<UInt8>(status & 0x0F),
                           static_cast<UInt8>(data1), static_cast<UInt8>(data2), offsetSampleFrame);
}

OSStatus AUMIDIBase::HandleMidiEvent(UInt8, UInt8, UInt8, UInt8, UInt32)
{
    return noErr;
}
