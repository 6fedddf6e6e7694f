// Parameter listeners, gesture notifications and AUParameterSet against a
// unit whose entry only keeps parameter values.
#include "platform/au/system/AudioUnitUtilities.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Both open instances share this map, because the entry ignores its storage handle: a set made
// through unit would also be read back through otherUnit.
std::map<AudioUnitParameterID, AudioUnitParameterValue> unitValues;
int setsSeen = 0;

ComponentResult valueKeepingEntry(ComponentParameters* p, Handle)
{
    switch (p->what) {
    case kAudioUnitSetParameterSelect: {
        const auto id = componentArgument<AudioUnitParameterID>(p, 0);
        // Id 99 is the one id the entry refuses. It returns before the count and the map are
        // touched, so a refused set leaves no trace in either.
        if (id == 99)
            return kAudioUnitErr_InvalidParameter;
        ++setsSeen;
        // The arguments count from 0 after the instance: id, scope, element, value. Scope and
        // element are ignored, so one id has one value across all of them.
        unitValues[id] = componentArgument<AudioUnitParameterValue>(p, 3);
        return noErr;
    }
    case kAudioUnitGetParameterSelect: {
        // A parameter that was never set reads as -1, a value no test here sets. Testing count
        // first also keeps operator[] from adding an entry during a read.
        const auto id = componentArgument<AudioUnitParameterID>(p, 0);
        *componentArgument<AudioUnitParameterValue*>(p, 3) = unitValues.count(id) ? unitValues[id] : -1.0f;
        return noErr;
    }
    default:
        // Every other selector, opening and closing included, succeeds with no work, so the
        // instances in SetUp open without any state of their own.
        return noErr;
    }
}

struct Heard {
    void* object;
    AudioUnitEventType type;
    AudioUnitParameterID id;
    AudioUnitParameterValue value;
    int setsBefore;  // how many sets the unit had taken when this was heard
};

std::vector<Heard> heard;

// Copies the fields out during the call and stamps them with the running set count, so a test can
// check afterwards whether the unit was set before or after. It reads mParameter, so it suits
// parameter events only.
void record(void*, void* object, const AudioUnitEvent* event, UInt64, AudioUnitParameterValue value)
{
    heard.push_back({object, event->mEventType, event->mArgument.mParameter.mParameterID, value, setsSeen});
}

class EventListeners : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals outlive the fixture. A value or count left by an earlier test would spoil
        // the sizes and setsBefore checked in the next one.
        unitValues.clear();
        heard.clear();
        setsSeen = 0;
        ComponentDescription d = {fourCC("aufx"), fourCC("Lstn"), fourCC("Lwtt"), 0, 0};
        component = RegisterComponent(&d, valueKeepingEntry, 0, nullptr, nullptr, nullptr);
        ASSERT_EQ(OpenAComponent(component, &unit), noErr);
        ASSERT_EQ(OpenAComponent(component, &otherUnit), noErr);
        // No run loop is given, and the tests read `heard` straight after notifying. They
        // therefore need delivery inside the notify call itself, whatever the 0.05 second interval
        // says.
        ASSERT_EQ(AUEventListenerCreate(record, nullptr, nullptr, nullptr, 0.05f, 0.0f, &listener), noErr);
    }
    void TearDown() override
    {
        // The listener goes first, then both instances, and the component they were opened from is
        // unregistered last.
        AUListenerDispose(listener);
        CloseComponent(unit);
        CloseComponent(otherUnit);
        UnregisterComponent(component);
    }

    // A null `of` means the fixture's own unit, so a test names a unit only when it wants the
    // other one. The handle is copied at the call, so the units must already be open.
    AudioUnitEvent event(AudioUnitEventType type, AudioUnitParameterID id, AudioUnit of = nullptr,
                         AudioUnitScope scope = kAudioUnitScope_Global, AudioUnitElement element = 0)
    {
        AudioUnitEvent e{};
        e.mEventType = type;
        e.mArgument.mParameter = {of ? of : unit, id, scope, element};
        return e;
    }

    Component component = nullptr;
    AudioUnit unit = nullptr, otherUnit = nullptr;
    AUEventListenerRef listener = nullptr;
};

TEST_F(EventListeners, AListenerHearsExactlyTheEventsItRegisteredFor)
{
    int objectA = 0;
    // The gesture is bound to id 4. The wildcard stands for the id alone: type, unit, scope and
    // element must still match, which the cases with id 17 try one at a time.
    const AudioUnitEvent registered[] = {
        event(kAudioUnitEvent_BeginParameterChangeGesture, 4),
        event(kAudioUnitEvent_ParameterValueChange, kAUParameterListener_AnyParameter),
    };
    for (const AudioUnitEvent& r : registered)
        ASSERT_EQ(AUEventListenerAddEventType(listener, &objectA, &r), noErr);

    struct Case {
        const char* name;
        AudioUnitEvent sent;
        bool heard;
    } cases[] = {
        {"the registered gesture", event(kAudioUnitEvent_BeginParameterChangeGesture, 4), true},
        {"another parameter's gesture", event(kAudioUnitEvent_BeginParameterChangeGesture, 5), false},
        {"the end of the gesture", event(kAudioUnitEvent_EndParameterChangeGesture, 4), false},
        {"any parameter's value", event(kAudioUnitEvent_ParameterValueChange, 17), true},
        {"another unit's value", event(kAudioUnitEvent_ParameterValueChange, 17, otherUnit), false},
        {"another scope's value", event(kAudioUnitEvent_ParameterValueChange, 17, nullptr, kAudioUnitScope_Input), false},
        {"another element's value", event(kAudioUnitEvent_ParameterValueChange, 17, nullptr, kAudioUnitScope_Global, 1),
         false},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the size counts this event alone. The assertion on it also
        // leaves the test before heard[0] could be read from an empty vector.
        heard.clear();
        EXPECT_EQ(AUEventListenerNotify(nullptr, nullptr, &c.sent), noErr);
        ASSERT_EQ(heard.size(), c.heard ? 1u : 0u) << c.name;
        if (c.heard) {
            EXPECT_EQ(heard[0].object, &objectA);
            EXPECT_EQ(heard[0].type, c.sent.mEventType);
        }
    }

    heard.clear();
    // The same listener, object and event as in the registration identify what to remove. The
    // value wildcard stays registered but does not match a gesture, so nothing may be heard.
    ASSERT_EQ(AUEventListenerRemoveEventType(listener, &objectA, &registered[0]), noErr);
    const AudioUnitEvent begin = event(kAudioUnitEvent_BeginParameterChangeGesture, 4);
    AUEventListenerNotify(nullptr, nullptr, &begin);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventListeners, TheSendingRegistrationIsNotToldOfItsOwnEvent)
{
    int mine = 0, theirs = 0;
    const AudioUnitEvent value = event(kAudioUnitEvent_ParameterValueChange, 2);
    AUEventListenerAddEventType(listener, &mine, &value);
    AUEventListenerAddEventType(listener, &theirs, &value);
    // The sender is the pair of listener and object. Both registrations belong to one listener, so
    // skipping by listener alone would silence &theirs as well.
    AUEventListenerNotify(listener, &mine, &value);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].object, &theirs);
}

TEST_F(EventListeners, AUParameterSetSetsThroughTheUnitThenReportsTheUnitsValue)
{
    const AudioUnitEvent value = event(kAudioUnitEvent_ParameterValueChange, 3);
    AUEventListenerAddEventType(listener, nullptr, &value);
    const AudioUnitParameter parameter = {unit, 3, kAudioUnitScope_Global, 0};
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &parameter, 0.75f, 0), noErr);
    EXPECT_EQ(unitValues[3], 0.75f);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].value, 0.75f);
    // setsSeen goes from 0 to 1 inside the unit's entry, so a notification sent before the set
    // would have recorded 0.
    EXPECT_EQ(heard[0].setsBefore, 1) << "told after the unit took the value";

    heard.clear();
    const AudioUnitParameter refused = {unit, 99, kAudioUnitScope_Global, 0};
    // The first registration covers id 3 only. Without this wildcard, silence about id 99 would
    // prove nothing.
    const AudioUnitEvent any = event(kAudioUnitEvent_ParameterValueChange, kAUParameterListener_AnyParameter);
    AUEventListenerAddEventType(listener, nullptr, &any);
    EXPECT_EQ(AUParameterSet(nullptr, nullptr, &refused, 0.5f, 0), kAudioUnitErr_InvalidParameter);
    EXPECT_TRUE(heard.empty()) << "a set the unit refused is told to no one";
}

// The callback finds its own listener through this global, which must be filled before the first
// event is sent.
AUEventListenerRef selfDisposing = nullptr;
int selfDisposingCalls = 0;

void disposeSelf(void*, void*, const AudioUnitEvent*, UInt64, AudioUnitParameterValue)
{
    ++selfDisposingCalls;
    AUListenerDispose(selfDisposing);
}

TEST_F(EventListeners, AListenerMayDisposeItselfWhileItIsTold)
{
    selfDisposingCalls = 0;
    ASSERT_EQ(AUEventListenerCreate(disposeSelf, nullptr, nullptr, nullptr, 0, 0, &selfDisposing), noErr);
    const AudioUnitEvent end = event(kAudioUnitEvent_EndParameterChangeGesture, 1);
    AUEventListenerAddEventType(selfDisposing, nullptr, &end);
    // Two registrations now match one event, so the first call disposes the listener while a
    // second delivery to it would still be due.
    AUEventListenerAddEventType(selfDisposing, nullptr, &end);
    AUEventListenerAddEventType(listener, nullptr, &end);
    AUEventListenerNotify(nullptr, nullptr, &end);
    EXPECT_EQ(selfDisposingCalls, 1) << "its second registration went with it";
    EXPECT_EQ(heard.size(), 1u) << "the other listener is still told";
    AUEventListenerNotify(nullptr, nullptr, &end);
    EXPECT_EQ(selfDisposingCalls, 1);
}

TEST_F(EventListeners, RefusesWhatItCannotDeliver)
{
    AUEventListenerRef other = nullptr;
    // The address of a local int serves as a run loop that is merely non-null. Creation is
    // expected to refuse it, so there is no listener to dispose afterwards.
    int runLoop = 0;
    EXPECT_EQ(AUEventListenerCreate(record, nullptr, reinterpret_cast<CFRunLoopRef>(&runLoop), nullptr, 0, 0, &other),
              paramErr);
    AudioUnitEvent property{};
    property.mEventType = kAudioUnitEvent_PropertyChange;
    EXPECT_EQ(AUEventListenerAddEventType(listener, nullptr, &property), kAudio_UnimplementedError);
    const AudioUnitEvent value = event(kAudioUnitEvent_ParameterValueChange, 0);
    EXPECT_EQ(AUEventListenerAddEventType(nullptr, nullptr, &value), paramErr);
}

}  // namespace
