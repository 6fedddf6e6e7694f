// The RTAS bundle's own build of the plug-in object: no bypass of its own,
// no work buffer until the first block and one of exactly the block's
// length, and two inputs averaged in single precision. Through the VST entry
// that the RTAS module exports, and in process.

#include "RTASModule.h"

#include "plugin/Effect.h"
#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"

#include <cstring>
#include <random>
#include <vector>

namespace {

// Noise whose samples use every bit of the mantissa, so that the sum of two
// of them often does not fit a float.
std::vector<float> fullMantissaNoise(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> dist(-1.5f, 1.5f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (float& x : v)
        x = dist(gen) / 3.0f;
    return v;
}

class RTASEffectThroughVst : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(module.vstEntry, nullptr) << module.error;
    }

    // One block through a fresh effect of the module's VST entry.
    std::vector<float> render(const std::vector<float>& left, const std::vector<float>* right, bool askBypass)
    {
        VstHost host;
        VstClient effect(host.create(module.vstEntry));
        EXPECT_TRUE(effect);
        if (askBypass) {
            EXPECT_FALSE(effect.setBypass(true)) << "no bypass of its own";
        }
        std::vector<float> l(left), r(right ? *right : left), out(left.size()), out2(left.size());
        float* ins[2] = {l.data(), right ? r.data() : nullptr};
        float* outs[2] = {out.data(), out2.data()};
        effect.processReplacing(ins, outs, static_cast<VstInt32>(left.size()));
        EXPECT_EQ(std::memcmp(out.data(), out2.data(), out.size() * sizeof(float)), 0) << "same on both outputs";
        effect.close();
        return out;
    }

    RTASModule module;
};

TEST_F(RTASEffectThroughVst, AnswersItCanBypassButIgnoresTheRequest)
{
    VstHost host;
    VstClient effect(host.create(module.vstEntry));
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect.canDo("bypass"), 1);
    EXPECT_EQ(effect.dispatch(effSetBypass, 0, 1), 0);
    effect.close();

    const std::vector<float> input = bassSignal(4096, 4);
    const std::vector<float> asked = render(input, nullptr, true);
    EXPECT_EQ(asked, render(input, nullptr, false)) << "the chain ran as if never asked";
    EXPECT_NE(asked, input);
}

// Two inputs give the chain half their sum, the floats added in single
// precision: exactly what one input carrying that float gives it.
TEST_F(RTASEffectThroughVst, TwoInputsAreHalfTheirSinglePrecisionSum)
{
    const std::vector<float> left = fullMantissaNoise(4096, 21), right = fullMantissaNoise(4096, 22);
    std::vector<float> half(left.size()), plain(left.size());
    std::size_t inexact = 0;
    for (std::size_t k = 0; k < left.size(); ++k) {
        const float sum = left[k] + right[k];
        half[k] = sum * 0.5f;  // exact: halving a float loses nothing here
        plain[k] = sum;
        inexact += static_cast<double>(sum) != static_cast<double>(left[k]) + static_cast<double>(right[k]);
    }
    ASSERT_GT(inexact, left.size() / 4) << "the signal must tell a single- from a double-precision sum";

    const std::vector<float> stereo = render(left, &right, false);
    EXPECT_EQ(stereo, render(half, nullptr, false));
    EXPECT_NE(stereo, render(plain, nullptr, false)) << "not the plain sum of the VST build";
}

struct BlockStep {
    VstInt32 n;
    VstInt32 sizeAfter;
};

// The buffer has exactly the length of the last block, in both processing entries.
TEST(RTASEffect, WorkBufferStartsEmptyAndFollowsEveryBlockLength)
{
    const BlockStep steps[] = {{0, 0}, {512, 512}, {2048, 2048}, {512, 512}, {512, 512}, {64, 64}, {0, 0}, {300, 300}};
    for (bool accumulating : {false, true}) {
        std::unique_ptr<AudioEffect> made(createEffectInstance(nullptr));
        Effect* effect = static_cast<Effect*>(made.get());
        EXPECT_EQ(effect->getWorkBufferSize(), 0);
        std::vector<float> in(2048, 0.25f), out(2048, 0.0f);
        float* ins[2] = {in.data(), nullptr};
        float* outs[2] = {out.data(), nullptr};
        for (const BlockStep& s : steps) {
            if (accumulating)
                effect->process(ins, outs, s.n);
            else
                effect->processReplacing(ins, outs, s.n);
            EXPECT_EQ(effect->getWorkBufferSize(), s.sizeAfter)
                << (accumulating ? "process" : "processReplacing") << " after a block of " << s.n;
        }
    }
}

}  // namespace
