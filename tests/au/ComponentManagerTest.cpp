// The Component Manager and the unit calls against a recording entry point.
#include "platform/au/system/AudioUnitUtilities.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// One entry invocation as the tests see it. Arguments are kept as raw long slots, so pointers,
// floats and integers can be compared in a single vector.
struct Call {
    SInt16 what;
    ComponentInstance instance;
    Handle storage;
    std::vector<long> arguments;
};

// File-wide because the entry is a plain function with no object of its own to write to. SetUp
// empties it, and tests clear it again to isolate one call.
std::vector<Call> calls;
// The status given to the next open. Anything but noErr also keeps the entry from setting storage.
OSStatus openAnswer = noErr;
// Only its address is used, as a recognisable storage handle.
char storageMarker;

// Records the call first, then acts on the selector. Selectors other than open and version succeed
// with noErr, so a unit call's status shows only that it arrived.
ComponentResult recordingEntry(ComponentParameters* p, Handle storage)
{
    Call call{p->what, componentInstanceOf(p), storage, {}};
    // paramSize counts bytes, so with an 8-byte long a value of 40 yields five slots and 0 yields
    // none.
    for (int i = 0; i < p->paramSize / static_cast<int>(sizeof(long)); ++i)
        call.arguments.push_back(componentArgument<long>(p, i));
    calls.push_back(call);
    // Storage is set after the record is taken, so the open call shows null storage while later
    // calls on the same instance carry the marker.
    if (p->what == kComponentOpenSelect && openAnswer == noErr)
        SetComponentInstanceStorage(call.instance, reinterpret_cast<Handle>(&storageMarker));
    if (p->what == kComponentOpenSelect)
        return openAnswer;
    if (p->what == kComponentVersionSelect)
        return 0x00020003;
    return noErr;
}

// The bytes of one argument slot holding `value`.
template <typename T>
long slot(T value)
{
    // Clearing first makes the bytes past a narrow value zero. The copy keeps the bit pattern:
    // 0.25f becomes its four float bytes, where a plain conversion to long would give 0. T must
    // not be larger than long.
    long s = 0;
    std::memcpy(&s, &value, sizeof value);
    return s;
}

// Registers a fresh component around each test, with recordingEntry as its entry point.
class ComponentManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        openAnswer = noErr;
        ComponentDescription d = {fourCC("aufx"), fourCC("Test"), fourCC("Lwtt"), 0, 0};
        component = RegisterComponent(&d, recordingEntry, 0, nullptr, nullptr, nullptr);
        ASSERT_NE(component, nullptr);
    }
    // Unregistering is refused while an instance is open, so this also checks that the test closed
    // what it opened.
    void TearDown() override { EXPECT_EQ(UnregisterComponent(component), noErr); }

    Component component = nullptr;
};

TEST_F(ComponentManager, OpenCarriesTheNewInstanceAndLaterCallsFindItsStorage)
{
    // Follows one instance from open to close, reading the shared record after each step.
    ComponentInstance instance = nullptr;
    ASSERT_EQ(OpenAComponent(component, &instance), noErr);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, kComponentOpenSelect);
    EXPECT_EQ(calls[0].instance, instance);
    EXPECT_EQ(calls[0].storage, nullptr);
    EXPECT_TRUE(calls[0].arguments.empty());

    EXPECT_EQ(GetComponentVersion(instance), 0x00020003);
    // The handle set during open comes back with the version call, although the caller never
    // passed it.
    EXPECT_EQ(calls.back().storage, reinterpret_cast<Handle>(&storageMarker));
    EXPECT_EQ(AudioComponentInstanceGetComponent(instance), component);
    AudioComponentDescription d{};
    ASSERT_EQ(AudioComponentGetDescription(AudioComponentInstanceGetComponent(instance), &d), noErr);
    EXPECT_EQ(d.componentSubType, fourCC("Test"));

    // The refusal must leave the registration intact, since TearDown unregisters the same
    // component again and expects success.
    EXPECT_EQ(UnregisterComponent(component), invalidComponentID) << "refused while an instance is open";
    EXPECT_EQ(CloseComponent(instance), noErr);
    EXPECT_EQ(calls.back().what, kComponentCloseSelect);
    EXPECT_EQ(calls.back().storage, reinterpret_cast<Handle>(&storageMarker));
}

TEST_F(ComponentManager, AFailedOpenAnswersTheEntrysStatusAndLeavesNoInstance)
{
    // The last status needs more than 16 bits: cut to a short it would come back as -32766, so it
    // shows that the full value survives.
    for (OSStatus answer : {-108, -10875, -1, static_cast<OSStatus>(0x80008002)}) {
        openAnswer = answer;
        // Starts non-null so that the check below proves the failed open wrote null, not that the
        // variable was left alone.
        ComponentInstance instance = reinterpret_cast<ComponentInstance>(&storageMarker);
        EXPECT_EQ(OpenAComponent(component, &instance), answer);
        EXPECT_EQ(instance, nullptr);
    }
}

TEST_F(ComponentManager, EveryCallReachesTheEntryWithItsSelectorAndArgumentsInOrder)
{
    ComponentInstance unit = nullptr;
    ASSERT_EQ(OpenAComponent(component, &unit), noErr);
    // These locals supply addresses to pass and compare. The recording entry stores the pointers
    // without following them, so their contents do not matter.
    UInt32 size = 0;
    Boolean writable = false;
    AudioUnitParameterValue value = 0;
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    AudioBufferList list{};
    AudioUnitParameterEvent events[2] = {};
    char data[8];

    // Pairs a call with the selector and slots it must produce. The unit is not listed among the
    // arguments, because the entry obtains it separately through componentInstanceOf.
    struct Case {
        const char* name;
        std::function<OSStatus()> call;
        SInt16 what;
        std::vector<long> arguments;
    };
    const Case cases[] = {
        {"initialize", [&] { return AudioUnitInitialize(unit); }, kAudioUnitInitializeSelect, {}},
        {"uninitialize", [&] { return AudioUnitUninitialize(unit); }, kAudioUnitUninitializeSelect, {}},
        {"property info", [&] { return AudioUnitGetPropertyInfo(unit, 31, 1, 2, &size, &writable); },
         kAudioUnitGetPropertyInfoSelect, {31, 1, 2, slot(&size), slot(&writable)}},
        {"get property", [&] { return AudioUnitGetProperty(unit, 5000, 0, 3, data, &size); }, kAudioUnitGetPropertySelect,
         {5000, 0, 3, slot(&data[0]), slot(&size)}},
        {"set property", [&] { return AudioUnitSetProperty(unit, 8, 2, 0, data, 40); }, kAudioUnitSetPropertySelect,
         {8, 2, 0, slot(&data[0]), 40}},
        {"get parameter", [&] { return AudioUnitGetParameter(unit, 19, 0, 0, &value); }, kAudioUnitGetParameterSelect,
         {19, 0, 0, slot(&value)}},
        {"set parameter", [&] { return AudioUnitSetParameter(unit, 7, 0, 1, 0.25f, 9); }, kAudioUnitSetParameterSelect,
         {7, 0, 1, slot(0.25f), 9}},
        {"schedule parameters", [&] { return AudioUnitScheduleParameters(unit, events, 2); },
         kAudioUnitScheduleParametersSelect, {slot(&events[0]), 2}},
        {"render", [&] { return AudioUnitRender(unit, &flags, &time, 0, 512, &list); }, kAudioUnitRenderSelect,
         {slot(&flags), slot(&time), 0, 512, slot(&list)}},
        {"reset", [&] { return AudioUnitReset(unit, 0, 0); }, kAudioUnitResetSelect, {0, 0}},
        {"midi", [&] { return MusicDeviceMIDIEvent(unit, 0x93, 60, 100, 17); }, kMusicDeviceMIDIEventSelect,
         {0x93, 60, 100, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the open call or the previous case, so that calls[0] is the call under test.
        calls.clear();
        EXPECT_EQ(c.call(), noErr);
        // Fatal on purpose: the lines below index calls[0].
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, c.what);
        EXPECT_EQ(calls[0].instance, unit);
        EXPECT_EQ(calls[0].storage, reinterpret_cast<Handle>(&storageMarker));
        // A 32-bit argument fills the low half of its slot; the rest is zero.
        EXPECT_EQ(calls[0].arguments, c.arguments);
    }
    // Without this, TearDown could not unregister the component.
    CloseComponent(unit);
}

TEST_F(ComponentManager, CallsToNoInstanceAreRefused)
{
    // Nothing is opened in this test, so the record left empty by SetUp must still be empty at the
    // end.
    AudioUnitParameterValue value = 0;
    EXPECT_EQ(AudioUnitGetParameter(nullptr, 0, 0, 0, &value), badComponentInstance);
    // Something that is not an instance record.
    long notAnInstance[4] = {};
    EXPECT_EQ(AudioUnitInitialize(reinterpret_cast<AudioUnit>(notAnInstance)), badComponentInstance);
    // CloseComponent answers in the 16-bit OSErr, so the expected code is narrowed the same way.
    EXPECT_EQ(CloseComponent(nullptr), static_cast<OSErr>(badComponentInstance));
    EXPECT_TRUE(calls.empty());
}

// A host that closes twice or calls a closed instance gets an error, and
// nothing reads the closed instance's memory (run under AddressSanitizer).
TEST_F(ComponentManager, AClosedInstanceAnswersAnErrorToEveryCall)
{
    ComponentInstance instance = nullptr;
    ASSERT_EQ(OpenAComponent(component, &instance), noErr);
    ASSERT_EQ(CloseComponent(instance), noErr);
    // Forgets the open and close calls, so that any entry left at the end came from using the
    // closed instance.
    calls.clear();

    AudioUnitParameterValue value = 0;
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    AudioBufferList list{};
    // The calls return different types, so results are widened to long. Pointer results become a
    // null test, where 0 means null was returned.
    struct Case {
        const char* name;
        std::function<long()> call;
        long expected;
    };
    const Case cases[] = {
        {"close again", [&] { return long(CloseComponent(instance)); }, static_cast<OSErr>(badComponentInstance)},
        {"get parameter", [&] { return long(AudioUnitGetParameter(instance, 0, 0, 0, &value)); }, badComponentInstance},
        {"render", [&] { return long(AudioUnitRender(instance, &flags, &time, 0, 16, &list)); }, badComponentInstance},
        {"version", [&] { return long(GetComponentVersion(instance)); }, badComponentInstance},
        {"storage", [&] { return long(GetComponentInstanceStorage(instance) != nullptr); }, 0},
        {"component", [&] { return long(AudioComponentInstanceGetComponent(instance) != nullptr); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    // The setter's effect is checked by reading back: the closed instance must still show null
    // storage.
    SetComponentInstanceStorage(instance, reinterpret_cast<Handle>(&storageMarker));
    EXPECT_EQ(GetComponentInstanceStorage(instance), nullptr);
    EXPECT_TRUE(calls.empty()) << "nothing reaches the entry";
}

TEST_F(ComponentManager, FindNextComponentMatchesTheFieldsThatAreSet)
{
    // Shares only the manufacturer code with the fixture's component, so type or subtype tells
    // them apart.
    ComponentDescription other = {fourCC("aumu"), fourCC("Othr"), fourCC("Lwtt"), 0, 0};
    Component second = RegisterComponent(&other, recordingEntry, 0, nullptr, nullptr, nullptr);
    // A zero field matches anything, and the set fields must all match. The manufacturer alone
    // fits both components and finds the one registered first; a type from one with a subtype from
    // the other finds neither.
    struct Case {
        ComponentDescription looking;
        Component first;
    } cases[] = {
        {{fourCC("aufx"), 0, 0, 0, 0}, component},
        {{0, fourCC("Othr"), 0, 0, 0}, second},
        {{0, 0, fourCC("Lwtt"), 0, 0}, component},
        {{fourCC("aufx"), fourCC("Othr"), 0, 0, 0}, nullptr},
    };
    for (Case& c : cases) {
        // Null starts the search at the beginning; passing the last result back continues after
        // it. The loop ends at one of the two components here or at null.
        Component found = nullptr;
        // Earlier tests' components are gone; others may exist: walk to ours.
        do
            found = FindNextComponent(found, &c.looking);
        while (found && found != component && found != second);
        EXPECT_EQ(found, c.first);
    }
    // A null description matches every component, so the one after the fixture's is the one
    // registered next.
    Component all = FindNextComponent(component, nullptr);
    EXPECT_EQ(all, second);
    // TearDown only knows the fixture's component, so this one has to be removed here.
    EXPECT_EQ(UnregisterComponent(second), noErr);
}

}  // namespace
