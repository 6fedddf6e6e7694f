#pragma once

#include "platform/au/AUEffectBase.h"
#include "platform/au/AUMIDIBase.h"

// An effect that also takes MIDI through the MIDI event selector.
class AUMIDIEffectBase : public AUEffectBase, public AUMIDIBase {
public:
    AUMIDIEffectBase(ComponentInstance instance, bool inProcessesInPlace = false);

    static OSStatus ComponentEntryDispatch(ComponentParameters* params, AUMIDIEffectBase* This);
};
