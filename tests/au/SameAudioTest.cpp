// The Audio Unit build and the VST build give the same audio, bit for bit.
#include "dsp/ParameterIndex.h"
#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "platform/vst/VstLibrary.h"
#include "tests/au/OpenedUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Two seconds of plucked low notes, loud enough to drive the tubes, and a
// quieter, phase-shifted copy for the second channel.
std::vector<float> bassNotes(double rate, int channel)
{
    // Frequencies in hertz, taken in turn. Each note lasts a quarter of a second, so two seconds
    // hold eight notes and the row is played twice.
    const double notes[] = {41.2, 55.0, 73.4, 98.0};
    std::vector<float> out(static_cast<std::size_t>(2.0 * rate));
    const std::size_t noteLength = static_cast<std::size_t>(rate / 4);
    for (std::size_t k = 0; k < out.size(); ++k) {
        // Time restarts with each note, which restarts the decay and the phase too. At 44100 Hz a
        // note is 11025 samples, so k = 11025 gives t = 0 and 55 Hz. The channel number added
        // below is the phase shift, 1 radian for the second channel.
        const double t = static_cast<double>(k % noteLength) / rate;
        const double f = notes[(k / noteLength) % 4];
        out[k] = static_cast<float>((channel ? 0.4 : 0.8) * std::exp(-3.0 * t)
                                    * std::sin(6.283185307179586 * f * t + channel));
    }
    return out;
}

// One setup for both builds. The sets are applied in order after the program is chosen, so they
// override its values.
struct Settings {
    double rate;
    UInt32 channels;
    int program;
    std::vector<std::pair<int, float>> sets;
};

std::vector<float> throughVst(const Settings& s, const std::vector<std::vector<float>>& in, int block)
{
    VstLibrary library;
    std::string error;
    EXPECT_TRUE(library.open(LOWTIDE_VST_SO, error)) << error;
    library.leaveLoaded();
    VstHost host;
    VstClient fx(host.create(library.entry()));
    EXPECT_TRUE(fx);
    fx.open();
    fx.setSampleRate(static_cast<float>(s.rate));
    fx.resume();
    // Program and parameters are set after resume here, but before configure and initialize in
    // throughAudioUnit. The test expects the same audio from both orders.
    fx.setProgram(s.program);
    for (const auto& p : s.sets)
        fx.setParameter(p.first, p.second);
    const std::size_t n = in[0].size();
    std::vector<float> left(n), right(n);
    for (std::size_t at = 0; at < n; at += block) {
        // The last block may be short: 88200 samples make 172 blocks of 512 and one of 136.
        const int frames = static_cast<int>(std::min<std::size_t>(block, n - at));
        // A mono run passes null as its second input, while two output buffers are given in either
        // case. Only the left one is returned.
        float* ins[2] = {const_cast<float*>(in[0].data()) + at,
                         s.channels == 2 ? const_cast<float*>(in[1].data()) + at : nullptr};
        float* outs[2] = {left.data() + at, right.data() + at};
        fx.processReplacing(ins, outs, frames);
    }
    fx.close();
    return left;
}

std::vector<float> throughAudioUnit(const Settings& s, const std::vector<std::vector<float>>& in, UInt32 block)
{
    HostedAudioUnit unit;
    EXPECT_EQ(unit.open(bundle().component()), noErr);
    EXPECT_EQ(unit.setPresentPreset(s.program), noErr);
    for (const auto& p : s.sets)
        unit.setParameter(static_cast<AudioUnitParameterID>(p.first), p.second);
    EXPECT_EQ(unit.configure(s.rate, s.channels, block), noErr);
    EXPECT_EQ(unit.initialize(), noErr);
    const std::size_t n = in[0].size();
    std::vector<float> left(n), right(n);
    for (std::size_t at = 0; at < n; at += block) {
        const UInt32 frames = static_cast<UInt32>(std::min<std::size_t>(block, n - at));
        // In mono, channels - 1 is 0, so both pointers name the first channel and the second
        // signal stays unused.
        const float* ins[2] = {in[0].data() + at, in[s.channels - 1].data() + at};
        float* outs[2] = {left.data() + at, right.data() + at};
        EXPECT_EQ(unit.process(ins, outs, frames), noErr);
    }
    if (s.channels == 2) {
        // The two inputs differ, yet both outputs must be equal; this is why comparing the left
        // channel alone is enough for stereo.
        EXPECT_EQ(left, right);
    }
    return left;
}

TEST(SameAudio, TheAudioUnitSoundsExactlyAsTheVstBuildAtBothRates)
{
    const Settings cases[] = {
        {44100, 1, 0, {}},
        {44100, 2, 3, {{kGainParam, 0.7f}, {kCabinetSelectParam, 0.3f}}},
        {48000, 1, 8, {{kDeepParam, 0.0f}}},
        {48000, 2, 5, {{kBassParam, 0.9f}, {kEqEnableParam, 0.0f}}},
    };
    for (const Settings& s : cases) {
        SCOPED_TRACE(::testing::Message() << s.rate << " Hz, " << s.channels << " channels, program " << s.program);
        std::vector<std::vector<float>> in = {bassNotes(s.rate, 0), bassNotes(s.rate, 1)};
        const std::vector<float> vst = throughVst(s, in, 512);
        const std::vector<float> au = throughAudioUnit(s, in, 512);
        ASSERT_EQ(vst.size(), au.size());
        std::size_t differing = 0;
        // Comparing bytes tells 0.0 from -0.0 and accepts identical NaNs, neither of which ==
        // would do. Counting gives one failure with a total instead of one for each sample.
        for (std::size_t k = 0; k < vst.size(); ++k)
            differing += std::memcmp(&vst[k], &au[k], sizeof(float)) != 0;
        EXPECT_EQ(differing, 0u);
        double energy = 0;
        // Two silent outputs would also match bit for bit, so the energy sum rules out a pass on
        // silence.
        for (float v : au)
            energy += static_cast<double>(v) * v;
        EXPECT_GT(energy, 1.0) << "the amp is audible";
    }
}

}  // namespace
