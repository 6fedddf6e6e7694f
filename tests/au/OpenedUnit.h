#pragma once

// What the Audio Unit tests share: the LowtideAU bundle loaded once, the
// Effect of an open unit found through its private property, a record of
// every call the unit makes into its Effect through the AEffect, and a
// host's listener to a unit's parameters.

#include "au/AUPlug.h"
#include "host/au/AudioUnitBundle.h"
#include "host/au/HostedAudioUnit.h"
#include "plugin/Effect.h"
#include "platform/au/system/AudioUnitUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

inline AudioUnitBundle& bundle()
{
    static AudioUnitBundle loaded;
    static bool once = [] {
        std::string error;
        EXPECT_TRUE(loaded.load(LOWTIDE_AU_BUNDLE, error)) << error;
        return true;
    }();
    (void)once;
    return loaded;
}

// The Effect of an open unit, as the unit's view finds it.
inline AudioEffect* effectOf(HostedAudioUnit& unit)
{
    Effect* e = nullptr;
    UInt32 size = sizeof e;
    if (AudioUnitGetProperty(unit.unit(), kEffectPointerProperty, kAudioUnitScope_Global, 0, &e, &size) != noErr)
        return nullptr;
    return e;
}

// One setParameter call as the effect received it.
using Set = std::pair<VstInt32, float>;

// Every call the unit makes into its Effect through the AEffect.
class EffectSpy {
public:
    struct Dispatch {
        VstInt32 opcode, index;
        VstIntPtr value;
        float opt;
        VstMidiEvent midi;  // opcode 25 only
        VstInt32 numEvents;
        VstIntPtr eventsReserved;
    };
    struct Process {
        bool secondInput, secondOutput;
        VstInt32 frames;
    };

    static void install(AEffect* e)
    {
        setParameters.clear();
        heldBefore.clear();
        dispatches.clear();
        processes.clear();
        // Installing twice on one effect keeps the effect's own entries.
        if (e->dispatcher != dispatcher)
            original = *e;
        e->dispatcher = dispatcher;
        e->setParameter = setParameter;
        e->processReplacing = processReplacing;
    }
    // Dispatcher calls with this opcode.
    static std::vector<Dispatch> calls(VstInt32 opcode)
    {
        std::vector<Dispatch> out;
        for (const Dispatch& d : dispatches)
            if (d.opcode == opcode)
                out.push_back(d);
        return out;
    }

    static inline std::vector<Set> setParameters;
    // For each of setParameters, the value the effect held just before it.
    static inline std::vector<float> heldBefore;
    static inline std::vector<Dispatch> dispatches;
    static inline std::vector<Process> processes;

private:
    static VstIntPtr dispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        Dispatch d{opcode, index, value, opt, {}, 0, 0};
        if (opcode == effProcessEvents && ptr) {
            const VstEvents* events = static_cast<const VstEvents*>(ptr);
            d.numEvents = events->numEvents;
            d.eventsReserved = events->reserved;
            std::memcpy(&d.midi, events->events[0], sizeof d.midi);
        }
        dispatches.push_back(d);
        return original.dispatcher(e, opcode, index, value, ptr, opt);
    }
    static void setParameter(AEffect* e, VstInt32 index, float value)
    {
        setParameters.emplace_back(index, value);
        heldBefore.push_back(original.getParameter(e, index));
        original.setParameter(e, index, value);
    }
    static void processReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
    {
        processes.push_back({inputs[1] != nullptr, outputs[1] != nullptr, frames});
        original.processReplacing(e, inputs, outputs, frames);
    }

    static inline AEffect original;
};

// A host's listener to value changes and gestures of every parameter of one
// unit; it hears them as they are sent.
class UnitListener {
public:
    struct Event {
        AudioUnitEventType type;
        AudioUnitParameterID id;
        AudioUnitParameterValue value;
    };

    explicit UnitListener(AudioUnit unit)
    {
        EXPECT_EQ(AUEventListenerCreate(listen, this, nullptr, nullptr, 0, 0, &listener), noErr);
        for (AudioUnitEventType type : {kAudioUnitEvent_ParameterValueChange,
                                        kAudioUnitEvent_BeginParameterChangeGesture,
                                        kAudioUnitEvent_EndParameterChangeGesture}) {
            AudioUnitEvent e{};
            e.mEventType = type;
            e.mArgument.mParameter = {unit, kAUParameterListener_AnyParameter, kAudioUnitScope_Global, 0};
            EXPECT_EQ(AUEventListenerAddEventType(listener, nullptr, &e), noErr);
        }
    }
    ~UnitListener()
    {
        if (listener)
            AUListenerDispose(listener);
    }
    UnitListener(const UnitListener&) = delete;
    UnitListener& operator=(const UnitListener&) = delete;

    std::vector<Event> heard;

private:
    static void listen(void* self, void*, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue value)
    {
        static_cast<UnitListener*>(self)->heard.push_back(
            {event->mEventType, event->mArgument.mParameter.mParameterID, value});
    }

    AUEventListenerRef listener = nullptr;
};
