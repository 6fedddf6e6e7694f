#pragma once

#include "platform/au/AUMIDIEffectBase.h"

#include <atomic>
#include <vector>

// A small unit on the SDK base classes: two parameters (0 and 1), mono and
// stereo, two factory presets, output = 2 x input, and a record of what the
// base hands it. Its constructor can be told to fail.
class TestEffect : public AUMIDIEffectBase {
public:
    enum class Failure { none, allocation, status32, status16, other, postConstructor };
    struct Slice {
        const float* in;
        float* out;
        UInt32 frames;
        AudioUnitParameterValue parameter0;
    };
    struct Midi {
        UInt8 status, channel, data1, data2;
        UInt32 startFrame;
    };

    static Failure failure;
    static int constructionMilliseconds;
    static std::atomic<int> constructing, mostAtOnce, destroyed;
    static std::vector<Slice> slices;
    static std::vector<Midi> midi;
    static void resetRecords();

    explicit TestEffect(ComponentInstance instance);
    ~TestEffect() override;

    void PostConstructor() override;
    UInt32 SupportedNumChannels(const AUChannelInfo** outInfo) override;
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags& flags, const AudioBufferList& in, AudioBufferList& out,
                                UInt32 frames) override;
    OSStatus GetPresets(CFArrayRef* outData) const override;
    OSStatus NewFactoryPresetSet(const AUPreset& preset) override;

protected:
    OSStatus HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame) override;

private:
    AUPreset presets[2];
    CFArrayRef presetArray;
};

// The test unit registered with the Component Manager ('aufx' 'TEfx' 'Lwtt').
Component RegisterTestEffect();
