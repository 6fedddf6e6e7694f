/*
 * Renders a synthetic bass line through effects created from the built plug-in and checks the
 * samples that come back. The fixture holds the loaded bundle, and each Instance creates one
 * effect from it and closes it on destruction. Instances live in the test bodies, so they are gone
 * before the fixture's bundle is destroyed. Settings go in through the dispatcher, audio through
 * processReplacing, and the clip indicator is read as a parameter.
 */
#include "LoadedBundle.h"

#include "plugin/Effect.h"

#include <cmath>
#include <vector>

// The amp as a host hears it: programs, rates, block lengths and instances,
// all through the built bundle's entries.
namespace {

// A bass line of plucked notes, 41 to 98 Hz, decaying, peak amplitude `level`.
std::vector<float> bassLine(int n, float rate, float level)
{
    const double notes[] = {41.2, 55.0, 73.4, 98.0, 61.7, 49.0};
    // A quarter of a second, 11025 samples at 44100 Hz. It must not come out as 0, since the loop
    // divides by it.
    const int noteLength = static_cast<int>(rate * 0.25f);
    std::vector<float> out(n);
    const double twoPi = 6.283185307179586;
    for (int k = 0; k < n; ++k) {
        const int note = (k / noteLength) % 6;
        // Time restarts with each note, so at sample 11025 the second note begins at phase zero
        // with its envelope back at full height.
        const double t = static_cast<double>(k % noteLength) / rate;
        const double v = std::sin(twoPi * notes[note] * t) + 0.3 * std::sin(2 * twoPi * notes[note] * t);
        // The two sines together cannot exceed 1.3, so dividing by it keeps every sample within
        // the level.
        out[k] = static_cast<float>(level / 1.3 * v * std::exp(-4.0 * t));
    }
    return out;
}

// Owns its effect. A copy would close the same effect a second time, so pass instances by
// reference.
class Instance {
public:
    explicit Instance(LoadedBundle& bundle) : effect(bundle.create()) {}
    ~Instance()
    {
        if (effect)
            dispatch(effect, effClose);
    }
    // Processing is switched off around the change and on again afterwards; the rate itself
    // travels in the dispatcher's float argument.
    void rate(float hz)
    {
        dispatch(effect, effMainsChanged, 0, 0);
        dispatch(effect, effSetSampleRate, 0, 0, nullptr, hz);
        dispatch(effect, effMainsChanged, 0, 1);
    }
    // Renders a mono input through stereo outputs in blocks of the given length.
    std::vector<float> render(const std::vector<float>& in, int block, std::vector<float>* right = nullptr)
    {
        std::vector<float> left(in.size()), r(in.size());
        // The last block may be shorter: 4410 samples in blocks of 256 end with one of 58. The
        // block length must be positive, or the loop would not advance.
        for (std::size_t at = 0; at < in.size(); at += block) {
            const int n = static_cast<int>(std::min<std::size_t>(block, in.size() - at));
            float* ins[2] = {const_cast<float*>(in.data()) + at, nullptr};
            float* outs[2] = {left.data() + at, r.data() + at};
            effect->processReplacing(effect, ins, outs, n);
        }
        if (right)
            *right = r;
        return left;
    }
    AEffect* effect;
};

// The bundle is a member and so is constructed before SetUp runs. A failed assertion there keeps
// the test body from running with no bundle.
class AmpThroughBundle : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadedBundle::resetHost();
        ASSERT_NE(bundle.handle, nullptr) << bundle.error;
    }
    LoadedBundle bundle;
};

bool allFinite(const std::vector<float>& v)
{
    for (float x : v)
        if (!std::isfinite(x))
            return false;
    return true;
}

// A NaN loses the comparison inside std::max and leaves the peak unchanged, which is why the tests
// check allFinite separately.
double peak(const std::vector<float>& v)
{
    double p = 0;
    for (float x : v)
        p = std::max(p, std::fabs(static_cast<double>(x)));
    return p;
}

TEST_F(AmpThroughBundle, EveryProgramRendersABassLineThatIsFiniteAndAudible)
{
    const std::vector<float> in = bassLine(44100, 44100.0f, 0.5f);
    for (int p = 0; p < kFactoryProgramCount; ++p) {
        SCOPED_TRACE(p);
        Instance fx(bundle);
        ASSERT_NE(fx.effect, nullptr);
        dispatch(fx.effect, effSetProgram, 0, p);
        std::vector<float> right;
        const std::vector<float> left = fx.render(in, 512, &right);
        EXPECT_TRUE(allFinite(left));
        EXPECT_EQ(left, right) << "the same mono signal on both outputs";
        EXPECT_GT(peak(left), 1e-3) << "the program lets the bass through";
    }
}

// Compared bit for bit, so anything that advances once per block instead of once per sample would
// show.
TEST_F(AmpThroughBundle, BlockLengthDoesNotChangeTheOutput)
{
    const std::vector<float> in = bassLine(22050, 44100.0f, 0.5f);
    std::vector<float> outputs[3];
    const int blocks[3] = {512, 64, 1};
    for (int b = 0; b < 3; ++b) {
        Instance fx(bundle);
        dispatch(fx.effect, effSetProgram, 0, 8);
        outputs[b] = fx.render(in, blocks[b]);
    }
    EXPECT_EQ(outputs[0], outputs[1]) << "blocks of 512 against 64";
    EXPECT_EQ(outputs[0], outputs[2]) << "blocks of 512 against single samples";
}

TEST_F(AmpThroughBundle, TwoInstancesSideBySideGiveIdenticalOutput)
{
    const std::vector<float> in = bassLine(22050, 44100.0f, 0.5f);
    Instance a(bundle), b(bundle);
    std::vector<float> outA, outB;
    // Interleaved block by block, so any state shared between instances shows.
    for (int at = 0; at < 22050; at += 256) {
        const std::vector<float> part(in.begin() + at, in.begin() + std::min(at + 256, 22050));
        const std::vector<float> pa = a.render(part, 256), pb = b.render(part, 256);
        outA.insert(outA.end(), pa.begin(), pa.end());
        outB.insert(outB.end(), pb.begin(), pb.end());
    }
    EXPECT_EQ(outA, outB);
}

TEST_F(AmpThroughBundle, EveryRateWorksAndSoDoesAChangeBetweenBlocks)
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f};
    for (float rate : rates) {
        SCOPED_TRACE(rate);
        Instance fx(bundle);
        fx.rate(rate);
        const std::vector<float> out = fx.render(bassLine(static_cast<int>(rate / 2), rate, 0.5f), 256);
        EXPECT_TRUE(allFinite(out));
        EXPECT_GT(peak(out), 1e-3);
    }
    // One instance now runs through all the rates, so what it holds from one rate is carried into
    // the next. Blocks of 300 do not divide 8192 and leave a last one of 92.
    Instance fx(bundle);
    std::vector<float> out;
    for (float rate : {44100.0f, 192000.0f, 48000.0f, 96000.0f, 44100.0f}) {
        fx.rate(rate);
        const std::vector<float> part = fx.render(bassLine(8192, rate, 0.5f), 300);
        out.insert(out.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(allFinite(out));
}

TEST_F(AmpThroughBundle, ClipIndicatorLightsOnALoudInput)
{
    Instance fx(bundle);
    EXPECT_EQ(fx.effect->getParameter(fx.effect, kClipLedParam), 0.0f);
    // The quiet passage must come first, while the indicator is still unlit, or its zero would
    // prove nothing.
    fx.render(bassLine(4410, 44100.0f, 0.001f), 256);
    EXPECT_EQ(fx.effect->getParameter(fx.effect, kClipLedParam), 0.0f) << "a whisper does not clip";
    fx.render(bassLine(4410, 44100.0f, 1.0f), 256);
    EXPECT_EQ(fx.effect->getParameter(fx.effect, kClipLedParam), 1.0f);
}

} // namespace
