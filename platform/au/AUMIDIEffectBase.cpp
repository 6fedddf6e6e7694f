/*
 * Sends the MIDI event selector to MIDIEvent and leaves the other selectors to AUBase's
 * dispatcher.
 */
#include "platform/au/AUMIDIEffectBase.h"

AUMIDIEffectBase::AUMIDIEffectBase(ComponentInstance instance, bool inProcessesInPlace)
    : AUEffectBase(instance, inProcessesInPlace), AUMIDIBase(static_cast<AUBase&>(*this))
{
}

OSStatus AUMIDIEffectBase::ComponentEntryDispatch(ComponentParameters* params, AUMIDIEffectBase* This)
{
    if (params->what == kMusicDeviceMIDIEventSelect) {
        try {
            return This->MIDIEvent(componentArgument<UInt32>(params, 0), componentArgument<UInt32>(params, 1),
                                   componentArgument<UInt32>(params, 2), componentArgument<UInt32>(params, 3));
        } catch (...) {
            // An exception from the handler becomes a status here, so that it does not travel on
            // into the caller.
            return StatusOfCurrentException();
        }
    }
    return AUBase::ComponentEntryDispatch(params, This);
}
