/*
 * Checks the built plug-in bundle from the outside, calling its exported entry, its dispatcher and
 * the function pointers in the effect record as a host would. The fixture hands each of its tests
 * a new effect and closes it afterwards; tests that need a second instance create and close it
 * themselves. Audio tests feed seeded noise and mostly bypass the amp chain, because the output is
 * then a plain sum that can be compared exactly. Where the C interface does not show a state, such
 * as the work buffer size, the tests read it from the C++ object behind the record. One host
 * object is shared by the whole process, so its answers and its call record have to be reset
 * between tests.
 */
#include "LoadedBundle.h"

#include "plugin/Effect.h"
#include "tests/support/ObjectFile.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

class BundleTest : public OpenedBundle {
protected:
    // The record holds the object as an untyped pointer to its AudioEffect base. It has to be cast
    // back to that type first and only then down to Effect; a direct cast from void* would skip
    // any offset between the two.
    Effect* object() { return static_cast<Effect*>(static_cast<AudioEffect*>(effect->object)); }
};

// Samples lie in [-1, 1) and depend only on the seed, so a run can be repeated and two seeds give
// unlike channels. A length of 0 gives an empty vector.
std::vector<float> noise(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = dist(gen);
    return v;
}

// What the audio path writes while the chain is off: the float of the double sum.
std::vector<float> monoSum(const std::vector<float>& left, const std::vector<float>* right)
{
    std::vector<float> out(left.size());
    for (std::size_t k = 0; k < left.size(); ++k) {
        // Nothing is halved or clipped: 0.75 and 0.5 give 1.25. Without a right channel the result
        // is the left one unchanged, and a right channel must be at least as long as the left.
        double sum = static_cast<double>(left[k]);
        if (right)
            sum += static_cast<double>((*right)[k]);
        out[k] = static_cast<float>(sum);
    }
    return out;
}

TEST(BundleEntry, ExportsOnlyTheEntryAndRefusesAHostWithoutVersion)
{
    LoadedBundle bundle;
    ASSERT_NE(bundle.handle, nullptr) << bundle.error;
    ASSERT_NE(bundle.entry, nullptr);
    // The factory function exists inside the bundle, but the host's lookup must not find it.
    EXPECT_EQ(dlsym(bundle.handle, "createEffectInstance"), nullptr);
    // Nothing of ours but the entry may be seen by the host's symbol lookup.
    EXPECT_EQ(exportedSymbols(LOWTIDE_VST_SO), std::vector<std::string>{"VSTPluginMain"});
    EXPECT_EQ(dlsym(bundle.handle, "main"), nullptr);

    VstHost& host = LoadedBundle::host();
    // Empties the record so that the count below covers this one creation only.
    host.clear();
    // A host that answers 0 to the version question is to be refused: creation returns null, and
    // that question is the only call the plug-in makes.
    host.answers.version = 0;
    EXPECT_EQ(bundle.create(), nullptr);
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    // A null callback leaves nobody to ask for a version, so the entry has to return null without
    // calling it.
    EXPECT_EQ(bundle.entry(nullptr), nullptr);
    // The host outlives this test. Left at version 0, it would refuse effects to any later test
    // that does not reset it first.
    LoadedBundle::resetHost();
}

TEST_F(BundleTest, DescriptorMatchesTheBinaryLayoutHostsRead)
{
    // Read by raw offset, as a host compiled against the published layout
    // for its architecture does.
    const bool wide = sizeof(void*) == 8;
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(effect);
    VstInt32 magic, uniqueID, version, flags;
    // The bytes are copied out rather than read through a cast pointer, which avoids aliasing and
    // alignment trouble.
    std::memcpy(&magic, raw + 0, 4);
    // On 64 bits the magic is padded to 8 bytes, then come four pointers (to 40) and four 32-bit
    // counts (to 56). On 32 bits the same sum is 4 + 16 + 16 = 36.
    std::memcpy(&flags, raw + (wide ? 56 : 36), 4);
    std::memcpy(&uniqueID, raw + (wide ? 112 : 72), 4);
    std::memcpy(&version, raw + (wide ? 116 : 76), 4);
    void* replacing;
    std::memcpy(&replacing, raw + (wide ? 120 : 80), sizeof replacing);
    EXPECT_EQ(magic, 0x56737450);  // 'VstP'
    EXPECT_EQ(uniqueID, 0x4B525651);  // 'KRVQ'
    EXPECT_EQ(version, 1);
    // The raw read and the read through our header must agree, otherwise the header describes
    // another layout than the one hosts use.
    EXPECT_EQ(flags, effect->flags);
    EXPECT_EQ(replacing, reinterpret_cast<void*>(effect->processReplacing));
    EXPECT_NE(replacing, nullptr);

    EXPECT_EQ(effect->numPrograms, 10);
    EXPECT_EQ(effect->numParams, 20);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->object != nullptr, true);
    // Has-editor, can-mono and can-replacing; no chunks.
    EXPECT_EQ(effect->flags, 25);
    // The literal above pins the number hosts see, and this line ties it to the header's names: 1
    // + 8 + 16 = 25. Setting the chunk bit, 32, as well would make it 57.
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing);
    EXPECT_NE(object()->getEditor(), nullptr);
}

// Every field where the published interface puts it, for 64- and 32-bit
// builds: hosts read these records by offset, never through our header.
TEST(BinaryLayout, RecordsMatchThePublishedOffsets)
{
    // One row holds the offset or size this build produced and the values expected for 64-bit and
    // 32-bit pointers.
    struct Field {
        const char* name;
        std::size_t offset;
        std::size_t at64;
        std::size_t at32;
    };
    // Rows with pointers ahead of them differ between the columns: numPrograms follows the magic
    // and four pointers, 8 + 32 = 40 or 4 + 16 = 20. The event and rectangle records have equal
    // columns because no pointer size enters into them. The sizeof rows also catch a change in the
    // tail that no listed field would show.
    const Field fields[] = {
        {"AEffect::magic", offsetof(AEffect, magic), 0, 0},
        {"AEffect::dispatcher", offsetof(AEffect, dispatcher), 8, 4},
        {"AEffect::process", offsetof(AEffect, process), 16, 8},
        {"AEffect::setParameter", offsetof(AEffect, setParameter), 24, 12},
        {"AEffect::getParameter", offsetof(AEffect, getParameter), 32, 16},
        {"AEffect::numPrograms", offsetof(AEffect, numPrograms), 40, 20},
        {"AEffect::numParams", offsetof(AEffect, numParams), 44, 24},
        {"AEffect::numInputs", offsetof(AEffect, numInputs), 48, 28},
        {"AEffect::numOutputs", offsetof(AEffect, numOutputs), 52, 32},
        {"AEffect::flags", offsetof(AEffect, flags), 56, 36},
        {"AEffect::initialDelay", offsetof(AEffect, initialDelay), 80, 48},
        {"AEffect::ioRatio", offsetof(AEffect, ioRatio), 92, 60},
        {"AEffect::object", offsetof(AEffect, object), 96, 64},
        {"AEffect::user", offsetof(AEffect, user), 104, 68},
        {"AEffect::uniqueID", offsetof(AEffect, uniqueID), 112, 72},
        {"AEffect::version", offsetof(AEffect, version), 116, 76},
        {"AEffect::processReplacing", offsetof(AEffect, processReplacing), 120, 80},
        {"AEffect::processDoubleReplacing", offsetof(AEffect, processDoubleReplacing), 128, 84},
        {"sizeof AEffect", sizeof(AEffect), 192, 144},
        {"VstEvents::reserved", offsetof(VstEvents, reserved), 8, 4},
        {"VstEvents::events", offsetof(VstEvents, events), 16, 8},
        {"VstEvent::data", offsetof(VstEvent, data), 16, 16},
        {"sizeof VstEvent", sizeof(VstEvent), 32, 32},
        {"VstMidiEvent::deltaFrames", offsetof(VstMidiEvent, deltaFrames), 8, 8},
        {"VstMidiEvent::noteLength", offsetof(VstMidiEvent, noteLength), 16, 16},
        {"VstMidiEvent::midiData", offsetof(VstMidiEvent, midiData), 24, 24},
        {"VstMidiEvent::detune", offsetof(VstMidiEvent, detune), 28, 28},
        {"VstMidiEvent::reserved2", offsetof(VstMidiEvent, reserved2), 31, 31},
        {"sizeof VstMidiEvent", sizeof(VstMidiEvent), 32, 32},
        {"ERect::left", offsetof(ERect, left), 2, 2},
        {"ERect::bottom", offsetof(ERect, bottom), 4, 4},
        {"ERect::right", offsetof(ERect, right), 6, 6},
        {"sizeof ERect", sizeof(ERect), 8, 8},
    };
    // A build can check only the column of its own pointer size; the other one needs a build for
    // that architecture.
    const bool wide = sizeof(void*) == 8;
    for (const Field& f : fields)
        EXPECT_EQ(f.offset, wide ? f.at64 : f.at32) << f.name;
}

TEST_F(BundleTest, IdentityAndVersionAnswers)
{
    // The width is that of the zero-padded field without its terminator, so an answer writes width
    // + 1 bytes.
    struct Case {
        VstInt32 opcode;
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        {effGetEffectName, "Lowtide", 32},
        {effGetVendorString, "Morvik Engineering, PLLC", 64},
        {effGetProductString, "Brelmont LWT", 64},
    };
    for (const Case& c : cases) {
        char text[256];
        // The filler makes an unwritten byte distinguishable from a written zero.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(dispatch(effect, c.opcode, 0, 0, text), 1) << c.text;
        EXPECT_STREQ(text, c.text);
        // The whole zero-padded field and its terminator, nothing beyond.
        for (std::size_t k = std::strlen(c.text); k <= c.width; ++k)
            EXPECT_EQ(text[k], 0) << c.text << " byte " << k;
        // For the seven-letter effect name with width 32, bytes 7 to 32 must be zero and byte 33
        // must still hold the filler. A longer write would run over the end of a host buffer sized
        // for the field.
        EXPECT_EQ(text[c.width + 1], 'x') << c.text;
    }
    EXPECT_EQ(dispatch(effect, effGetVendorVersion), 1000);
    EXPECT_EQ(dispatch(effect, effGetPlugCategory), kPlugCategEffect);
    EXPECT_EQ(dispatch(effect, effGetVstVersion), 2400);
    EXPECT_EQ(dispatch(effect, effCanBeAutomated, 5), 1);
    // Both chunk opcodes answer 0, with or without a place to store the pointer, in step with the
    // missing chunk flag in the record.
    EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, nullptr), 0);
    void* chunk = nullptr;
    EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, &chunk), 0);
    EXPECT_EQ(dispatch(effect, effSetChunk, 0, 16, &chunk), 0);
    // The list is zeroed and so holds no events; the answer 0 tells the host that events are not
    // taken.
    VstEvents events{};
    EXPECT_EQ(dispatch(effect, effProcessEvents, 0, 0, &events), 0);
}

TEST_F(BundleTest, CanDoAnswersExactly)
{
    struct Case {
        const char* text;
        VstIntPtr answer;
    };
    // The match is on the whole string and its case. The near misses differ by a capital, a
    // trailing space or one extra letter, so a comparison by prefix or without regard to case
    // would fail here.
    const Case cases[] = {
        {"plugAsChannelInsert", 1}, {"plugAsSend", 1}, {"1in1out", 1}, {"1in2out", 1},
        {"2in1out", 1}, {"2in2out", 1}, {"bypass", 1},
        {"Bypass", 0}, {"bypass ", 0}, {"receiveVstMidiEvent", 0}, {"sendVstMidiEvent", 0},
        {"2in4out", 0}, {"", 0}, {"plugAsChannelInsertX", 0},
    };
    for (const Case& c : cases) {
        // The dispatcher takes a writable pointer, so the literal is copied first. For the empty
        // string the address is that of its terminator, which is still a valid empty text.
        std::string text = c.text;
        EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, &text[0]), c.answer) << '"' << c.text << '"';
    }
    EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, nullptr), 0);
}

TEST_F(BundleTest, BypassWritesTheMonoSumToBothOutputs)
{
    const int n = 512;
    std::vector<float> inL = noise(n, 1), inR = noise(n, 2);
    // The sum of two noise samples stays within [-2, 2), so a 7 left in an output marks a sample
    // that was not written.
    std::vector<float> outL(n, 7.0f), outR(n, 7.0f);
    float* in[2] = {inL.data(), inR.data()};
    float* out[2] = {outL.data(), outR.data()};

    // The opcode answers 1 for switching bypass on and again for switching it off below; the
    // answer says that it is supported, not which state it is in.
    EXPECT_EQ(dispatch(effect, effSetBypass, 0, 1), 1);
    EXPECT_FALSE(object()->isChainEnabled());
    effect->processReplacing(effect, in, out, n);
    const std::vector<float> expected = monoSum(inL, &inR);
    EXPECT_EQ(outL, expected);
    EXPECT_EQ(outR, expected);

    EXPECT_EQ(dispatch(effect, effSetBypass, 0, 0), 1);
    EXPECT_TRUE(object()->isChainEnabled());
}

// The chain sees the plain sum: two equal inputs are one input of twice the
// level, not of the same level.
TEST_F(BundleTest, ChainRunsOnThePlainSumOfTheInputs)
{
    const int n = 1024;
    const std::vector<float> s = noise(n, 21);
    // Doubling a float only raises its exponent, as does adding it to itself. Both feeds therefore
    // give the chain identical bits, and the outputs can be compared without a tolerance.
    std::vector<float> twice(n);
    for (int k = 0; k < n; ++k)
        twice[k] = 2.0f * s[k];

    struct Feed {
        const std::vector<float>* left;
        const std::vector<float>* right;
    };
    const Feed feeds[] = {{&s, &s}, {&twice, nullptr}, {&s, nullptr}};
    std::vector<float> heard[3];
    for (int f = 0; f < 3; ++f) {
        // The chain carries state from block to block, so each feed gets an instance of its own;
        // on a shared one the second feed would start from what the first left behind.
        AEffect* fx = bundle.create();
        ASSERT_NE(fx, nullptr);
        std::vector<float> l = *feeds[f].left, r = feeds[f].right ? *feeds[f].right : std::vector<float>();
        std::vector<float> outL(n), outR(n);
        // A feed without a right channel passes a null pointer, not a silent buffer.
        float* in[2] = {l.data(), feeds[f].right ? r.data() : nullptr};
        float* out[2] = {outL.data(), outR.data()};
        fx->processReplacing(fx, in, out, n);
        EXPECT_EQ(outL, outR) << "feed " << f;
        heard[f] = outL;
        // The fixture closes only its own effect, so instances made in a test are closed in the
        // test.
        dispatch(fx, effClose);
    }
    EXPECT_EQ(heard[0], heard[1]) << "s + s is the chain input 2 s";
    EXPECT_NE(heard[0], heard[2]) << "and not s, their mean";
}

// Bypassed blocks leave the chain alone: switched back on, it carries on from
// where it stood, as a fresh instance would from its first block.
TEST_F(BundleTest, ChainResumesAfterBypassFromTheStateItKept)
{
    const int n = 512;
    const std::vector<float> first = noise(n, 22), second = noise(n, 23);
    // Runs one block with a single input and returns the left output. The input is copied because
    // the entry takes pointers to non-const samples.
    auto run = [n](AEffect* fx, const std::vector<float>& input) {
        std::vector<float> l = input, outL(n), outR(n);
        float* in[2] = {l.data(), nullptr};
        float* out[2] = {outL.data(), outR.data()};
        fx->processReplacing(fx, in, out, n);
        return outL;
    };

    dispatch(effect, effSetBypass, 0, 1);
    // Confirms that the first block really went round the chain; with one input the expected sum
    // is that input itself.
    EXPECT_EQ(run(effect, first), monoSum(first, nullptr));
    dispatch(effect, effSetBypass, 0, 0);
    const std::vector<float> resumed = run(effect, second);
    // Guards the comparison below, which two instances that both passed their input straight
    // through would satisfy as well.
    EXPECT_NE(resumed, monoSum(second, nullptr)) << "the chain runs again";

    AEffect* fresh = bundle.create();
    ASSERT_NE(fresh, nullptr);
    // The fresh instance has not seen the first block. Equal output means the bypassed block left
    // no trace in the chain's state, since filters that had run on it would start the second block
    // from other values.
    EXPECT_EQ(resumed, run(fresh, second));
    dispatch(fresh, effClose);
}

TEST_F(BundleTest, NullSecondChannelsAndInPlaceBuffers)
{
    // With the chain off the right answer is known exactly, which leaves only the handling of the
    // channel pointers under test.
    dispatch(effect, effSetBypass, 0, 1);
    const int n = 300;
    // The originals stay const, and each case below works on copies, because the in-place cases
    // overwrite their inputs.
    const std::vector<float> inL = noise(n, 3), inR = noise(n, 4);

    {  // one input: the mono signal is the first input alone
        std::vector<float> l = inL, outL(n), outR(n);
        float* in[2] = {l.data(), nullptr};
        float* out[2] = {outL.data(), outR.data()};
        effect->processReplacing(effect, in, out, n);
        EXPECT_EQ(outL, monoSum(inL, nullptr));
        EXPECT_EQ(outR, monoSum(inL, nullptr));
    }
    {  // one output: only it is written
        std::vector<float> l = inL, r = inR, outL(n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), nullptr};
        effect->processReplacing(effect, in, out, n);
        EXPECT_EQ(outL, monoSum(inL, &inR));
    }
    {  // in place: every input sample is read before any output is written
        std::vector<float> l = inL, r = inR;
        float* io[2] = {l.data(), r.data()};
        // Both outputs need both inputs. Code that filled the left output and then formed the sum
        // again for the right one would add the right input twice.
        effect->processReplacing(effect, io, io, n);
        EXPECT_EQ(l, monoSum(inL, &inR));
        EXPECT_EQ(r, monoSum(inL, &inR));
    }
    {  // outputs swapped onto the inputs
        std::vector<float> l = inL, r = inR;
        float* in[2] = {l.data(), r.data()};
        // Here the left output lies on the right input. Writing it before the right input has been
        // read would destroy samples still needed, a mistake that the unswapped case might not
        // show.
        float* out[2] = {r.data(), l.data()};
        effect->processReplacing(effect, in, out, n);
        EXPECT_EQ(l, monoSum(inL, &inR));
        EXPECT_EQ(r, monoSum(inL, &inR));
    }
}

TEST_F(BundleTest, WorkBufferGrowsAndNeverShrinks)
{
    // This is the size before any audio has run, so blocks of up to 1024 samples need no growth.
    EXPECT_EQ(object()->getWorkBufferSize(), 1024);
    struct Step {
        int n;
        int sizeAfter;
    };
    // Only a block longer than the buffer changes its size: 2048 and 4096 raise it, while 512, 0
    // and 2047 leave it at 2048.
    const Step steps[] = {{1024, 1024}, {2048, 2048}, {512, 2048}, {0, 2048}, {2047, 2048}, {4096, 4096}};
    for (const Step& s : steps) {
        // For the block of length 0 these vectors are empty and their data pointers may be null,
        // so such a block must not touch a sample.
        std::vector<float> l = noise(s.n, 5), r = noise(s.n, 6), outL(s.n), outR(s.n);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        effect->processReplacing(effect, in, out, s.n);
        EXPECT_EQ(object()->getWorkBufferSize(), s.sizeAfter) << "after a block of " << s.n;
    }
}

TEST_F(BundleTest, AccumulatingEntryLeavesOutputsUnchanged)
{
    const int n = 64;
    std::vector<float> l = noise(n, 7), r = noise(n, 8);
    std::vector<float> outL = noise(n, 9), outR = noise(n, 10);
    // The outputs start as noise instead of zeros, so both an addition and a clearing would show
    // against these copies.
    const std::vector<float> beforeL = outL, beforeR = outR;
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    // The pointer has to be filled in even though calling it changes nothing, because a host may
    // call it without a check.
    ASSERT_NE(effect->process, nullptr);
    effect->process(effect, in, out, n);
    EXPECT_EQ(outL, beforeL);
    EXPECT_EQ(outR, beforeR);
}

TEST_F(BundleTest, NullTextPointersAreRefused)
{
    // These opcodes take or return data through the pointer. With null they have to answer 0 and
    // not read or write through it.
    const VstInt32 opcodes[] = {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay,
                                effGetParamName, effEditGetRect, effGetProgramNameIndexed, effGetEffectName,
                                effGetVendorString, effGetProductString, effCanDo};
    for (VstInt32 op : opcodes)
        EXPECT_EQ(dispatch(effect, op, 0, 0, nullptr), 0) << "opcode " << op;
}

TEST_F(BundleTest, SampleRateReachesTheObject)
{
    // The rate travels in the float argument and the block size in the integer value, so mixing up
    // the two would show here.
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    EXPECT_EQ(object()->getSampleRate(), 96000.0f);
    dispatch(effect, effSetBlockSize, 0, 256);
    EXPECT_EQ(object()->getBlockSize(), 256);
}

// Call orders that hosts in the wild use.
TEST_F(BundleTest, SurvivesCallsBeforeOpenAndSuspendWithoutResume)
{
    char text[256] = {};
    EXPECT_EQ(dispatch(effect, effGetEffectName, 0, 0, text), 1);
    // The suspend comes before any open or resume, so it must not rely on work done by either.
    EXPECT_EQ(dispatch(effect, effMainsChanged, 0, 0), 0);  // suspend, never resumed
    dispatch(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    const int n = 128;
    std::vector<float> l = noise(n, 11), r = noise(n, 12), outL(n), outR(n);
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {outL.data(), outR.data()};
    effect->processReplacing(effect, in, out, n);  // processing without open or resume
    // The chain is on here, so there is no simple expected signal; the samples are only required
    // to be neither infinite nor NaN.
    for (float x : outL)
        EXPECT_TRUE(std::isfinite(x));
    EXPECT_EQ(dispatch(effect, effOpen), 0);
    EXPECT_EQ(dispatch(effect, effMainsChanged, 0, 0), 0);
    EXPECT_EQ(dispatch(effect, effMainsChanged, 0, 1), 0);
    // A second resume without a suspend in between must be accepted too. The block after it has no
    // expectation; it only has to complete.
    EXPECT_EQ(dispatch(effect, effMainsChanged, 0, 1), 0);
    effect->processReplacing(effect, in, out, n);
}

TEST_F(BundleTest, SecondInstanceIsIndependentOfAnOpenFirst)
{
    // The fixture's instance stays open the whole time, as a scanning host leaves it.
    AEffect* second = bundle.create();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, effect);
    EXPECT_NE(second->object, effect->object);
    // Switching only the second instance would also change the first if the bypass state were
    // shared between them.
    dispatch(second, effSetBypass, 0, 1);
    EXPECT_TRUE(object()->isChainEnabled());
    dispatch(second, effClose);

    const int n = 32;
    std::vector<float> l = noise(n, 13), outL(n);
    float* in[2] = {l.data(), nullptr};
    float* out[2] = {outL.data(), nullptr};
    // The first instance must still process after the second is closed, which would fail if
    // closing released something both use. A block of 32 fits the initial buffer, so the size
    // stays 1024.
    effect->processReplacing(effect, in, out, n);
    EXPECT_EQ(object()->getWorkBufferSize(), 1024);
}

TEST_F(BundleTest, ChangingBlockLengthsMatchOneLongBlockWhileBypassed)
{
    dispatch(effect, effSetBypass, 0, 1);
    // The lengths lie below, at and above the initial buffer of 1024, with an empty block among
    // them. They add up to 7717 samples.
    const int lengths[] = {1, 17, 1024, 0, 2000, 3, 512, 4096, 64};
    int total = 0;
    for (int len : lengths)
        total += len;
    const std::vector<float> inL = noise(total, 14), inR = noise(total, 15);
    std::vector<float> outL(total), outR(total);
    int at = 0;
    for (int len : lengths) {
        // The entry wants non-const pointers. The outputs are separate buffers, so the inputs
        // should stay as they are, and the comparison after the loop relies on that.
        float* in[2] = {const_cast<float*>(inL.data()) + at, const_cast<float*>(inR.data()) + at};
        float* out[2] = {outL.data() + at, outR.data() + at};
        effect->processReplacing(effect, in, out, len);
        at += len;
    }
    // Comparing the joined blocks as a whole catches a sample lost, repeated or misplaced at a
    // block boundary.
    EXPECT_EQ(outL, monoSum(inL, &inR));
    EXPECT_EQ(outR, monoSum(inL, &inR));
}

}  // namespace
