// The SDK base classes under a small unit of their own, driven through the
// Audio Unit calls as a host drives them.
#include "host/au/HostedAudioUnit.h"
#include "tests/au/TestEffect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

class SDK : public ::testing::Test {
protected:
    // The records are static members of TestEffect and outlive a test, so each test starts by
    // clearing them. Without a registered component no test could open a unit, hence the
    // assertion.
    void SetUp() override
    {
        TestEffect::resetRecords();
        component = RegisterTestEffect();
        ASSERT_NE(component, nullptr);
    }
    // The unit is closed first, because destroying its object still writes to the records, and
    // because its component must stay registered while an instance is open.
    void TearDown() override
    {
        unit.close();
        TestEffect::resetRecords();
        UnregisterComponent(component);
    }

    // Open, stereo (or mono) at 44100 Hz with slices of up to 512 frames, initialized.
    void openReady(UInt32 channels = 2)
    {
        ASSERT_EQ(unit.open(component), noErr);
        ASSERT_EQ(unit.configure(44100.0, channels, 512), noErr);
        ASSERT_EQ(unit.initialize(), noErr);
        // Channel 0 rises from 0.001 to 0.512 and channel 1 is its negative, so a swapped channel
        // or a shifted frame shows up in a comparison. The outputs start at -9, a value neither
        // the inputs nor their doubles reach, which marks frames that a render left untouched.
        // Both channels are filled even for a mono unit.
        for (UInt32 c = 0; c < 2; ++c) {
            in[c].resize(512);
            out[c].assign(512, -9.0f);
            for (std::size_t k = 0; k < 512; ++k)
                in[c][k] = static_cast<float>(k + 1) * (c ? -0.001f : 0.001f);
        }
    }
    // Needs openReady first, since the vectors are empty until then, and holds at most 512 frames.
    // The outputs keep their contents from one render to the next.
    OSStatus render(UInt32 frames)
    {
        const float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        return unit.process(ins, outs, frames);
    }
    AudioUnitParameterValue parameter(AudioUnitParameterID id)
    {
        // Starts at -1 so that a failed read doesn't pass for a parameter value; the failure
        // itself is also reported.
        AudioUnitParameterValue v = -1;
        EXPECT_EQ(unit.getParameter(id, v), noErr);
        return v;
    }
    OSStatus setGlobalUInt32(AudioUnitPropertyID id, UInt32 value)
    {
        return AudioUnitSetProperty(unit.unit(), id, kAudioUnitScope_Global, 0, &value, sizeof value);
    }

    Component component = nullptr;
    // Tests open this themselves, and some never do or close it before the end, so TearDown's
    // close must also work on a unit that isn't open.
    HostedAudioUnit unit;
    std::vector<float> in[2], out[2];
};

TEST_F(SDK, AFailedOpenAnswersItsStatusReleasesTheObjectAndTheMutex)
{
    struct Case {
        TestEffect::Failure failure;
        OSStatus expected;
        int destroyed;  // the object itself was destroyed: only once it was built
    } cases[] = {
        {TestEffect::Failure::allocation, memFullErr, 0},
        {TestEffect::Failure::status32, kAudioUnitErr_FailedInitialization, 0},
        {TestEffect::Failure::status16, -50, 0},
        {TestEffect::Failure::other, -1, 0},
        {TestEffect::Failure::postConstructor, kAudioUnitErr_FailedInitialization, 1},
    };
    for (const Case& c : cases) {
        // Clearing the records for each case makes the destroyed count below belong to this one
        // attempt.
        TestEffect::resetRecords();
        TestEffect::failure = c.failure;
        AudioUnit instance = nullptr;
        EXPECT_EQ(OpenAComponent(component, &instance), c.expected);
        EXPECT_EQ(instance, nullptr) << "no instance storage, no instance";
        EXPECT_EQ(TestEffect::destroyed, c.destroyed);
        // The mutex is free again: another thread opens at once.
        TestEffect::failure = TestEffect::Failure::none;
        // A second thread is needed here: if the mutex were recursive and still held, opening
        // again on this thread would succeed and prove nothing.
        auto opened = std::async(std::launch::async, [this] {
            AudioUnit other = nullptr;
            const OSStatus s = OpenAComponent(component, &other);
            CloseComponent(other);
            return s;
        });
        // The wait is bounded, so a mutex left locked is reported as a failed assertion at this
        // point.
        ASSERT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(opened.get(), noErr);
    }
}

TEST_F(SDK, TwoThreadsOpeningAtOnceNeverConstructTwoInstancesAtTheSameTime)
{
    // A slow constructor makes the four opens overlap. With an instant one the threads might
    // simply run one after another, and a highest count of 1 would say little.
    TestEffect::constructionMilliseconds = 20;
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock. The index is captured by value because the loop variable moves on.
    std::vector<AudioUnit> units(4, nullptr);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([this, &units, i] { OpenAComponent(component, &units[i]); });
    for (std::thread& t : threads)
        t.join();
    // Read after the joins, when no thread can still be changing the records.
    EXPECT_EQ(TestEffect::mostAtOnce, 1);
    for (AudioUnit u : units) {
        EXPECT_NE(u, nullptr);
        CloseComponent(u);
    }
    // One destruction for each instance closed above: opening under contention neither loses an
    // object nor destroys one early.
    EXPECT_EQ(TestEffect::destroyed, 4);
}

TEST_F(SDK, InitializeAcceptsOnlyTheSupportedChannelConfigurations)
{
    struct Case {
        UInt32 in, out;
        OSStatus expected;
    } cases[] = {{1, 1, noErr}, {2, 2, noErr}, {1, 2, kAudioUnitErr_FormatNotSupported},
                 {2, 1, kAudioUnitErr_FormatNotSupported}, {3, 3, kAudioUnitErr_FormatNotSupported}};
    // Every case opens and closes the unit again, also after a refused initialize, so no format
    // carries over into the next one.
    for (const Case& c : cases) {
        ASSERT_EQ(unit.open(component), noErr);
        AudioStreamBasicDescription inFormat = canonicalAudioUnitFormat(48000, c.in);
        AudioStreamBasicDescription outFormat = canonicalAudioUnitFormat(48000, c.out);
        // The two scopes are set separately because configure takes a single channel count for
        // both. Setting must succeed even for three channels or an unequal pair: each side is a
        // valid format by itself, and the combination is judged in initialize.
        ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &inFormat,
                                       sizeof inFormat),
                  noErr);
        ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                                       &outFormat, sizeof outFormat),
                  noErr);
        EXPECT_EQ(unit.initialize(), c.expected) << c.in << " in, " << c.out << " out";
        unit.close();
    }
}

TEST_F(SDK, OnlyTheCanonicalFormatIsAcceptedAndOnlyWhileUninitialized)
{
    ASSERT_EQ(unit.open(component), noErr);
    // Each of the three formats departs from the canonical one in its own way: interleaved
    // samples, 16-bit integers, and a sample rate of 0.
    AudioStreamBasicDescription interleaved = canonicalAudioUnitFormat(44100, 2);
    interleaved.mFormatFlags &= ~kAudioFormatFlagIsNonInterleaved;
    AudioStreamBasicDescription integer = canonicalAudioUnitFormat(44100, 2);
    integer.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
    integer.mBitsPerChannel = 16;
    AudioStreamBasicDescription noRate = canonicalAudioUnitFormat(0, 2);
    for (const AudioStreamBasicDescription& f : {interleaved, integer, noRate})
        EXPECT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &f,
                                       sizeof f),
                  kAudioUnitErr_FormatNotSupported);

    // Setting the rate alone must show up in the stream format too, while the two channels it had
    // before stay as they are.
    const Float64 rate = 96000;
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_SampleRate, kAudioUnitScope_Output, 0, &rate,
                                   sizeof rate),
              noErr);
    AudioStreamBasicDescription now{};
    UInt32 size = sizeof now;
    ASSERT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &now, &size),
              noErr);
    EXPECT_EQ(now.mSampleRate, 96000.0);
    EXPECT_EQ(now.mChannelsPerFrame, 2u);

    ASSERT_EQ(unit.initialize(), noErr);
    // This format is canonical, so what stands in its way is the initialized state. The status
    // tells the two refusals apart: not writable here, not supported above.
    const AudioStreamBasicDescription mono = canonicalAudioUnitFormat(44100, 1);
    EXPECT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &mono,
                                   sizeof mono),
              kAudioUnitErr_PropertyNotWritable);
}

TEST_F(SDK, RenderRefusesWhatItCannotRender)
{
    ASSERT_EQ(unit.open(component), noErr);
    // Each output has room for 1024 frames, so the 513-frame render below would fit in memory. It
    // is refused for exceeding the configured 512, not for want of space.
    std::vector<float> buffer(2048);
    float* outs[2] = {buffer.data(), buffer.data() + 1024};
    const float* ins[2] = {buffer.data(), buffer.data()};
    EXPECT_EQ(unit.configure(44100, 2, 512), noErr);
    EXPECT_EQ(unit.process(ins, outs, 64), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(unit.initialize(), noErr);
    EXPECT_EQ(unit.process(ins, outs, 513), kAudioUnitErr_TooManyFramesToProcess);

    // One buffer for a stereo output.
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    // The single buffer has the right size, 256 bytes for 64 floats; just the number of buffers is
    // wrong.
    AudioBufferList one{1, {{1, 256, buffer.data()}}};
    EXPECT_EQ(AudioUnitRender(unit.unit(), &flags, &time, 0, 64, &one), kAudio_ParamError);
    // The list is still one buffer short, yet the answer is about the element: the output bus is
    // checked before the buffers.
    EXPECT_EQ(AudioUnitRender(unit.unit(), &flags, &time, 1, 64, &one), kAudioUnitErr_InvalidElement);

    // A callback struct with a null function leaves the unit without a source of input, so the
    // same render that is otherwise valid now has nothing to pull from.
    AURenderCallbackStruct none{nullptr, nullptr};
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &none,
                                   sizeof none),
              noErr);
    EXPECT_EQ(unit.process(ins, outs, 64), kAudioUnitErr_NoConnection);
    // None of the refused renders got as far as the effect's own processing.
    EXPECT_TRUE(TestEffect::slices.empty());
}

OSStatus fillWithOnes(void*, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                      AudioBufferList* ioData)
{
    // GetBuffer is used because AudioBufferList declares an array of one buffer and the rest
    // follow in memory. The loop relies on each buffer already having memory for the given number
    // of frames.
    for (UInt32 c = 0; c < ioData->mNumberBuffers; ++c) {
        float* samples = static_cast<float*>(AUBufferList::GetBuffer(*ioData, c).mData);
        std::fill(samples, samples + frames, 1.0f);
    }
    return noErr;
}

TEST_F(SDK, OutputBuffersTheHostLeavesOutAreTheUnitsOwn)
{
    openReady();
    // The input comes straight from a callback here, because the test calls AudioUnitRender itself
    // with its own buffer list instead of going through process.
    AURenderCallbackStruct callback{fillWithOnes, nullptr};
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0,
                                   &callback, sizeof callback),
              noErr);
    // The list is given a buffer count but no sample memory, so after the render its pointers must
    // lead to memory of the unit.
    AUBufferList list(2);
    AudioUnitRenderActionFlags flags = 0;
    AudioTimeStamp time{};
    ASSERT_EQ(AudioUnitRender(unit.unit(), &flags, &time, 0, 128, &list.List()), noErr);
    for (UInt32 c = 0; c < 2; ++c) {
        const AudioBuffer b = AUBufferList::GetBuffer(list.List(), c);
        ASSERT_NE(b.mData, nullptr);
        // 128 frames of 4-byte floats make 512 bytes. The last frame is 2 because the effect
        // doubles the ones it pulled, which shows that the whole slice was processed.
        EXPECT_EQ(b.mDataByteSize, 128 * sizeof(float));
        EXPECT_EQ(static_cast<float*>(b.mData)[127], 2.0f);
    }
    // Channels sharing one buffer would pass the checks above, as both carry the same samples, so
    // the addresses are compared as well.
    EXPECT_NE(AUBufferList::GetBuffer(list.List(), 0).mData, AUBufferList::GetBuffer(list.List(), 1).mData);
}

TEST_F(SDK, BypassCopiesTheInputThroughWithoutProcessing)
{
    openReady();
    ASSERT_EQ(setGlobalUInt32(kAudioUnitProperty_BypassEffect, 1), noErr);
    ASSERT_EQ(render(256), noErr);
    EXPECT_TRUE(TestEffect::slices.empty());
    for (UInt32 c = 0; c < 2; ++c)
        EXPECT_TRUE(std::equal(in[c].begin(), in[c].begin() + 256, out[c].begin())) << "channel " << c;
    // Bypass can be switched while the unit is initialized. The next render goes through the
    // effect again, as one slice with doubled samples.
    ASSERT_EQ(setGlobalUInt32(kAudioUnitProperty_BypassEffect, 0), noErr);
    ASSERT_EQ(render(256), noErr);
    EXPECT_EQ(TestEffect::slices.size(), 1u);
    EXPECT_EQ(out[0][10], 2.0f * in[0][10]);
}

TEST_F(SDK, APulledInputFlaggedSilentGivesSilenceAndKeepsTheFlag)
{
    openReady();
    // The input samples themselves are still the nonzero ramps, so zeros in the output can come
    // from the flag alone and not from silent data.
    unit.flagInputSilent(true);
    ASSERT_EQ(render(300), noErr);
    EXPECT_EQ(TestEffect::slices.size(), 1u) << "processed, then cleared";
    for (UInt32 c = 0; c < 2; ++c)
        for (std::size_t k = 0; k < 300; ++k)
            ASSERT_EQ(out[c][k], 0.0f) << c << " " << k;
    EXPECT_TRUE(unit.lastRenderFlags() & kAudioUnitRenderAction_OutputIsSilence);
    // Frame 300 is the first one after the render and still has its fill value: the clearing must
    // stop at the frames asked for, not run to the end of the 512-frame buffer.
    EXPECT_EQ(out[0][300], -9.0f) << "nothing beyond the render";
}

TEST_F(SDK, ScheduledValuesCutTheRenderIntoSlicesAndMoveTheElementsValues)
{
    openReady();
    // The events are handed over out of time order, at frames 300, 100 and 200, so the slices come
    // out right only if the unit orders them by offset.
    AudioUnitParameterEvent events[3] = {};
    events[0] = {kAudioUnitScope_Global, 0, 0, kParameterEvent_Immediate, {}};
    events[0].eventValues.immediate = {300, 0.3f};
    events[1] = {kAudioUnitScope_Global, 0, 0, kParameterEvent_Immediate, {}};
    events[1].eventValues.immediate = {100, 0.1f};
    events[2] = {kAudioUnitScope_Global, 0, 0, kParameterEvent_Ramped, {}};
    events[2].eventValues.ramp = {200, 50, 0.2f, 0.25f};
    ASSERT_EQ(AudioUnitScheduleParameters(unit.unit(), events, 3), noErr);
    ASSERT_EQ(render(512), noErr);

    // The cuts fall at 100, 200, 250 and 300. Until frame 100 the parameter has its initial 0.5.
    // The ramp's slice sees the start value 0.2, and from frame 250, where the ramp ends, its end
    // value 0.25 holds until the event at 300. The lengths 100, 100, 50, 50 and 212 add up to 512.
    struct Expected {
        std::size_t start;
        UInt32 frames;
        AudioUnitParameterValue value;
    } expected[] = {{0, 100, 0.5f}, {100, 100, 0.1f}, {200, 50, 0.2f}, {250, 50, 0.25f}, {300, 212, 0.3f}};
    ASSERT_EQ(TestEffect::slices.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const TestEffect::Slice& s = TestEffect::slices[i];
        // Each slice must get an output pointer moved on by the frames already done; otherwise
        // every slice would write over the start of the buffer.
        EXPECT_EQ(s.out, out[0].data() + expected[i].start) << i;
        EXPECT_EQ(s.frames, expected[i].frames) << i;
        EXPECT_EQ(s.parameter0, expected[i].value) << i;
    }
    // Channel 1 is compared over the whole render, so a gap, an overlap or an input pointer that
    // didn't advance with the output would be seen.
    for (std::size_t k = 0; k < 512; ++k)
        ASSERT_EQ(out[1][k], 2.0f * in[1][k]) << k;
    // Scheduling moves the element's stored value, so the last event is what a host reads back
    // afterwards.
    EXPECT_EQ(parameter(0), 0.3f);

    // Values at the start and beyond the end make no empty slice; the last one still lands.
    TestEffect::slices.clear();
    // Offset 0 applies before the first slice, which therefore sees 0.6. Offset 900 lies past the
    // 512 frames and makes no cut, but 0.9 is stored by the end of the render.
    events[0].eventValues.immediate = {0, 0.6f};
    events[1].eventValues.immediate = {900, 0.9f};
    ASSERT_EQ(AudioUnitScheduleParameters(unit.unit(), events, 2), noErr);
    ASSERT_EQ(render(512), noErr);
    ASSERT_EQ(TestEffect::slices.size(), 1u);
    EXPECT_EQ(TestEffect::slices[0].parameter0, 0.6f);
    EXPECT_EQ(parameter(0), 0.9f);
    // Scheduled values belong to one render only.
    TestEffect::slices.clear();
    ASSERT_EQ(render(512), noErr);
    EXPECT_EQ(TestEffect::slices.size(), 1u);
}

TEST_F(SDK, StateRoundTripsEveryValueAndThePresentPresetsName)
{
    openReady();
    // The order matters: choosing the preset sets the parameters, then parameter 0 is overridden.
    // The saved state thus has 0.875 for parameter 0 and the preset's own 0.25 for parameter 1.
    ASSERT_EQ(unit.setPresentPreset(1), noErr);
    ASSERT_EQ(unit.setParameter(0, 0.875f), noErr);
    CFPropertyListRef state = nullptr;
    ASSERT_EQ(unit.saveState(state), noErr);
    CFDictionaryRef dict = static_cast<CFDictionaryRef>(state);
    SInt32 type = 0;
    // The type is stored as a number holding the four-character code. Values got from the
    // dictionary are borrowed and must not be released.
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(dict, CFSTR("type"))), kCFNumberSInt32Type, &type);
    EXPECT_EQ(static_cast<OSType>(type), fourCC("aufx"));
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, CFSTR("name")), CFSTR("Second")));

    // Both values and the preset are moved away from what was saved, so the checks below can't
    // pass unless restoreState really brings them back.
    unit.setParameter(0, 0.0f);
    unit.setParameter(1, 0.0f);
    unit.setPresentPreset(0);
    ASSERT_EQ(unit.restoreState(state), noErr);
    EXPECT_EQ(parameter(0), 0.875f);
    EXPECT_EQ(parameter(1), 0.25f);
    const HostedAudioUnit::Preset present = unit.presentPreset();
    EXPECT_EQ(present.number, -1) << "a restored state is the user's own";
    EXPECT_EQ(present.name, "Second");
    // saveState hands its result to the caller, who releases it.
    CFRelease(state);
}

// A class-info dictionary like the unit's, with one thing spoiled.
CFMutableDictionaryRef stateWith(CFDictionaryRef good, const char* key, CFTypeRef value)
{
    // The caller owns the returned dictionary. Its type callbacks retain keys and values, so it
    // stays valid after the caller releases the value passed in.
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    const CFIndex n = CFDictionaryGetCount(good);
    std::vector<const void*> keys(n), values(n);
    CFDictionaryGetKeysAndValues(good, keys.data(), values.data());
    for (CFIndex i = 0; i < n; ++i)
        CFDictionarySetValue(d, keys[i], values[i]);
    // A null value removes the key, and any other replaces the copied entry. The key arrives as a
    // runtime string, which CFSTR can't take as it needs a literal; the constant string made here
    // isn't released.
    if (value)
        CFDictionarySetValue(d, CFStringMakeConstantString(key), value);
    else
        CFDictionaryRemoveValue(d, CFStringMakeConstantString(key));
    return d;
}

TEST_F(SDK, ADamagedStateIsRefusedAndChangesNothing)
{
    openReady();
    CFPropertyListRef saved = nullptr;
    ASSERT_EQ(unit.saveState(saved), noErr);
    CFDictionaryRef good = static_cast<CFDictionaryRef>(saved);
    CFDataRef blob = static_cast<CFDataRef>(CFDictionaryGetValue(good, CFSTR("data")));
    // The bytes are copied because the data belongs to the saved state, which has to remain intact
    // as the source for every case.
    std::vector<UInt8> bytes(CFDataGetBytePtr(blob), CFDataGetBytePtr(blob) + CFDataGetLength(blob));

    const SInt32 one = 1, otherType = static_cast<SInt32>(fourCC("aumu"));
    // The data is made of four-byte words, so three bytes less leaves the last one incomplete.
    std::vector<UInt8> truncated(bytes.begin(), bytes.end() - 3);
    std::vector<UInt8> hugeCount = bytes;
    // Numbers are stored with the high byte first, so byte 4 is the top of the second word: a
    // count of 1 becomes 0x7F000001, over two thousand million elements. A reader must check it
    // against the remaining length before looping or allocating.
    hugeCount[4] = 0x7F;  // the global scope's element count
    std::vector<UInt8> badScope = bytes;
    // Byte 3 is the low byte of the first word, which turns the scope number 0 into 9.
    badScope[3] = 9;
    CFNumberRef oneNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &one);
    CFNumberRef otherTypeNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &otherType);
    CFDataRef truncatedData = CFDataCreate(kCFAllocatorDefault, truncated.data(), static_cast<CFIndex>(truncated.size()));
    CFDataRef hugeData = CFDataCreate(kCFAllocatorDefault, hugeCount.data(), static_cast<CFIndex>(hugeCount.size()));
    CFDataRef badScopeData = CFDataCreate(kCFAllocatorDefault, badScope.data(), static_cast<CFIndex>(badScope.size()));

    // The name is printed when a case fails. Each state carries one reference, released at the end
    // of its turn; the constant string is retained to match.
    struct Case {
        const char* name;
        CFPropertyListRef state;
    } cases[] = {
        {"version 1", stateWith(good, "version", oneNumber)},
        {"another type", stateWith(good, "type", otherTypeNumber)},
        {"no data", stateWith(good, "data", nullptr)},
        {"data not data", stateWith(good, "data", CFSTR("text"))},
        {"truncated data", stateWith(good, "data", truncatedData)},
        {"an element count beyond the data", stateWith(good, "data", hugeData)},
        {"an unknown scope", stateWith(good, "data", badScopeData)},
        {"not a dictionary", CFRetain(CFSTR("state"))},
    };
    // A value unlike the saved one, so a restore that wrote parameters before finding the damage
    // would be noticed. It is checked after each case, along with the preset's name.
    unit.setParameter(0, 0.125f);
    for (const Case& c : cases) {
        EXPECT_EQ(unit.restoreState(c.state), kAudioUnitErr_InvalidPropertyValue) << c.name;
        EXPECT_EQ(parameter(0), 0.125f) << c.name;
        EXPECT_EQ(unit.presentPreset().name, "Untitled") << c.name;
        CFRelease(c.state);
    }
    // The dictionaries held references of their own; these are the ones from the Create calls. The
    // casts give the differing types a common one for the list.
    for (CFTypeRef o : {CFTypeRef(oneNumber), CFTypeRef(otherTypeNumber), CFTypeRef(truncatedData),
                        CFTypeRef(hugeData), CFTypeRef(badScopeData)})
        CFRelease(o);
    CFRelease(saved);
}

TEST_F(SDK, AStateCannotAddParameters)
{
    // Left uninitialized on purpose: in this state setting an unknown parameter would create it,
    // so this is where a state could add one.
    ASSERT_EQ(unit.open(component), noErr);
    // Global scope, one element, one parameter: id 99.
    const UInt8 blob[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 99, 0x3F, 0, 0, 0};
    // The six words above read: scope 0, one element, element 0, one parameter, id 99, and
    // 0x3F000000, which is the float 0.5.
    CFPropertyListRef saved = nullptr;
    ASSERT_EQ(unit.saveState(saved), noErr);
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, blob, sizeof blob);
    CFMutableDictionaryRef state = stateWith(static_cast<CFDictionaryRef>(saved), "data", data);
    // The unknown id isn't an error. The state is accepted, the value is dropped, and the list
    // still holds just 0 and 1.
    EXPECT_EQ(unit.restoreState(state), noErr);
    EXPECT_EQ(unit.parameterList(), (std::vector<AudioUnitParameterID>{0, 1}));
    CFRelease(state);
    CFRelease(data);
    CFRelease(saved);
}

// Kept outside the fixture because the listener is a plain function and is registered with a null
// user pointer. The test sets it back to 0 before it starts.
int presentPresetChanges = 0;
void countPresentPreset(void*, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement)
{
    if (id == kAudioUnitProperty_PresentPreset)
        ++presentPresetChanges;
}

TEST_F(SDK, PresentPresetCarriesAReferenceToItsNameAndIsAnnounced)
{
    ASSERT_EQ(unit.open(component), noErr);
    presentPresetChanges = 0;
    ASSERT_EQ(AudioUnitAddPropertyListener(unit.unit(), kAudioUnitProperty_PresentPreset, countPresentPreset, nullptr),
              noErr);
    // A factory preset set by number alone takes its name from the list.
    AUPreset byNumber{1, nullptr};
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &byNumber,
                                   sizeof byNumber),
              noErr);
    EXPECT_EQ(presentPresetChanges, 1);
    AUPreset got{};
    UInt32 size = sizeof got;
    ASSERT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &got, &size),
              noErr);
    EXPECT_EQ(got.presetNumber, 1);
    EXPECT_TRUE(CFEqual(got.presetName, CFSTR("Second")));
    // Reading the property gives the caller a reference to the name, so each successful read needs
    // a release like this one.
    CFRelease(got.presetName);

    CFStringRef mine = CFStringCreateWithCString(kCFAllocatorDefault, "My sound", kCFStringEncodingUTF8);
    AUPreset custom{-1, mine};
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &custom,
                                   sizeof custom),
              noErr);
    // One reference is the test's from the Create call, the second the unit's. Without its own,
    // the unit would be left with a dangling name once the host released the string.
    EXPECT_EQ(CFGetRetainCount(mine), 2) << "the unit keeps a reference";
    ASSERT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &got, &size),
              noErr);
    EXPECT_EQ(got.presetName, mine);
    EXPECT_EQ(CFGetRetainCount(mine), 3) << "and hands one to the caller";
    CFRelease(got.presetName);

    // Number 5 isn't in the factory list, and a number that isn't negative must be found there.
    // The refusal leaves the name as it was and sends no notice: the count stays at 2, one for
    // each successful set.
    AUPreset unknown{5, nullptr};
    EXPECT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &unknown,
                                   sizeof unknown),
              kAudioUnitErr_InvalidPropertyValue);
    EXPECT_EQ(unit.presentPreset().name, "My sound");
    EXPECT_EQ(presentPresetChanges, 2);
    // Closing drops the unit's reference, which leaves the test's own; a count of 2 here would
    // mean a leaked name.
    unit.close();
    EXPECT_EQ(CFGetRetainCount(mine), 1);
    CFRelease(mine);
}

TEST_F(SDK, MidiMessagesAreSplitIntoStatusAndChannel)
{
    ASSERT_EQ(unit.open(component), noErr);
    // The status byte carries two things: 0x9A splits into the message 0x90 in the high half and
    // channel 0x0A in the low half.
    EXPECT_EQ(MusicDeviceMIDIEvent(unit.unit(), 0x9A, 60, 100, 12), noErr);
    EXPECT_EQ(MusicDeviceMIDIEvent(unit.unit(), 0x40, 1, 2, 0), noErr);  // no status byte
    // 0x40 lacks the top bit that marks a status byte. The call still answers noErr, but the
    // message isn't passed on, so one record remains.
    ASSERT_EQ(TestEffect::midi.size(), 1u);
    const TestEffect::Midi& m = TestEffect::midi[0];
    EXPECT_EQ(m.status, 0x90);
    EXPECT_EQ(m.channel, 0x0A);
    EXPECT_EQ(m.data1, 60);
    EXPECT_EQ(m.data2, 100);
    EXPECT_EQ(m.startFrame, 12u);
}

TEST_F(SDK, ParametersAreCreatedOnlyBeforeInitialize)
{
    ASSERT_EQ(unit.open(component), noErr);
    // Id 7 is unknown to the unit, but before initialize setting it creates the parameter. After
    // initialize the same kind of call with id 8 is refused, and the list doesn't grow.
    EXPECT_EQ(AudioUnitSetParameter(unit.unit(), 7, kAudioUnitScope_Global, 0, 0.5f, 0), noErr);
    ASSERT_EQ(unit.initialize(), noErr);
    EXPECT_EQ(AudioUnitSetParameter(unit.unit(), 8, kAudioUnitScope_Global, 0, 0.5f, 0), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit.parameterList(), (std::vector<AudioUnitParameterID>{0, 1, 7}));
    AudioUnitParameterValue v = 0;
    // Parameter 0 exists, so the two refusals come from the place asked for: element 1 in the
    // global scope, then a scope numbered 7.
    EXPECT_EQ(AudioUnitGetParameter(unit.unit(), 0, kAudioUnitScope_Global, 1, &v), kAudioUnitErr_InvalidElement);
    EXPECT_EQ(AudioUnitGetParameter(unit.unit(), 0, 7, 0, &v), kAudioUnitErr_InvalidScope);
}

}  // namespace
