// The Audio Unit's render path counted call by call: once a host has
// rendered one slice of the longest length, nothing on it allocates (in
// sanitizer builds, which bring their own malloc, only new and delete are
// counted).
#include "dsp/ParameterIndex.h"
#include "host/au/AudioUnitBundle.h"
#include "host/au/HostedAudioUnit.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(AURealtime, RenderingSchedulingAndSettingAllocateNothingAfterTheFirstLongestSlice)
{
    AudioUnitBundle bundle;
    std::string error;
    ASSERT_TRUE(bundle.load(LOWTIDE_AU_BUNDLE, error)) << error;

    constexpr UInt32 kLongest = 4096;
    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].resize(kLongest);
        out[c].resize(kLongest);
        // The level switches every 700 frames, starting quiet: the factor 0.02 gives a peak near
        // 0.018, the factor 1 a peak of 0.9. Channel 1 runs 100 frames ahead in the sine, so the
        // two channels differ.
        for (UInt32 k = 0; k < kLongest; ++k)
            in[c][k] = 0.9f * std::sin(0.013f * static_cast<float>(k + 100 * c)) * ((k / 700) % 2 ? 1.0f : 0.02f);
    }
    const float* ins[2] = {in[0].data(), in[1].data()};
    float* outs[2] = {out[0].data(), out[1].data()};

    for (UInt32 channels : {1u, 2u}) {
        for (Float64 rate : {44100.0, 96000.0}) {
            SCOPED_TRACE(::testing::Message() << channels << " channels at " << rate << " Hz");
            HostedAudioUnit unit;
            ASSERT_EQ(unit.open(bundle.component()), noErr);
            ASSERT_EQ(unit.configure(rate, channels, kLongest), noErr);
            ASSERT_EQ(unit.initialize(), noErr);
            // This is the one longest slice that may still allocate. It has to come before the
            // counter below, or its allocations would be counted too.
            ASSERT_EQ(unit.process(ins, outs, kLongest), noErr);

            std::mt19937 random(11);
            std::uniform_int_distribution<UInt32> length(0, kLongest);
            AudioUnitParameterEvent events[4] = {};
            // Even entries are immediate, at frames 0 and 1000; odd ones are 200-frame ramps
            // starting at 300 and 900. The parameter ids are 0, 5, 10 and 15.
            for (int i = 0; i < 4; ++i) {
                events[i] = {kAudioUnitScope_Global, 0, static_cast<AudioUnitParameterID>(i * 5),
                             i % 2 ? kParameterEvent_Ramped : kParameterEvent_Immediate, {}};
                if (i % 2)
                    events[i].eventValues.ramp = {static_cast<SInt32>(300 * i), 200, 0.2f, 0.8f};
                else
                    events[i].eventValues.immediate = {static_cast<UInt32>(500 * i), 0.6f};
            }
            {
                // The counter sees allocations inside the bundle: listing the
                // parameters makes one there, none here.
                AudioUnitParameterID ids[kNumParams];
                UInt32 size = sizeof ids;
                allocation::Counter listing;
                AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids, &size);
                ASSERT_GT(listing.count(), 0);
            }
            // Built after the unit, the events and the generator are ready, so that just the loop
            // is measured.
            allocation::Counter counter;
            for (int block = 0; block < 120; ++block) {
                if (block % 3 == 0)
                    AudioUnitScheduleParameters(unit.unit(), events, 4);
                if (block % 5 == 0) {
                    // Block 35, for example, sets 0.35; the id wraps at kNumParams to stay within
                    // the list.
                    unit.setParameter(static_cast<AudioUnitParameterID>(block % kNumParams), 0.01f * static_cast<float>(block % 100));
                    MusicDeviceMIDIEvent(unit.unit(), 0x90, 40, 90, 0);
                }
                AudioUnitParameterValue value;
                unit.getParameter(kMidsParam, value);
                // Every seventh block, the first included, has the longest length. The others are
                // random from 0 to 4096, so an empty slice must also answer noErr.
                ASSERT_EQ(unit.process(ins, outs, block % 7 == 0 ? kLongest : length(random)), noErr);
            }
            // The count is taken once for the whole loop, so a failure tells the channels and rate
            // through the trace but not the block.
            EXPECT_EQ(counter.count(), 0);
        }
    }
}

}  // namespace
