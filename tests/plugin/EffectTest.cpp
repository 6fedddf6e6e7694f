/*
 * Tests the effect class linked into the test program, where its C++ methods can be called
 * directly and not just through the record. A host object takes the plug-in's callbacks, records
 * them and, on automation, calls the dispatcher back before returning. The fixture owns the effect
 * and destroys it without a close opcode. The remaining tests cover number formatting, the
 * accumulating process method and the editor's life from open to close.
 */
#include "LoadedBundle.h"

#include "editor/EffectEditor.h"
#include "platform/gui/CControl.h"
#include "plugin/Effect.h"

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// An in-process host whose callback calls back into the plug-in on
// automation and answers 1 to the begin of an edit.
class ReenteringHost : public VstHost {
public:
    // Filled from inside the automation callback: the effect that called, and the display text it
    // gave for each automated parameter.
    AEffect* reentered = nullptr;
    std::vector<std::string> displays;

protected:
    VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) override
    {
        // Calls without an effect or with another opcode fall through to the cases below and the
        // base class.
        if (effect && opcode == audioMasterAutomate) {
            reentered = effect;
            char text[64] = {};
            effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0);
            displays.push_back(text);
            effect->dispatcher(effect, effGetProgram, 0, 0, nullptr, 0);
            // Leaves a lasting mark: the test can see afterwards that a dispatcher call nested in
            // the callback took effect.
            effect->dispatcher(effect, effSetBypass, 0, 1, nullptr, 0);
            return 0;
        }
        if (opcode == audioMasterBeginEdit)
            return 1;
        return VstHost::answer(effect, opcode, index, value, ptr, opt);
    }
};

// Has the same form as the bundle's exported entry, so the host can create this effect the way it
// creates one from the library.
AEffect* makeEffect(audioMasterCallback audioMaster)
{
    return createEffectInstance(audioMaster)->getAeffect();
}

class EffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unique_ptr deletes the effect itself, so no test here sends effClose to it.
        effect.reset(static_cast<Effect*>(static_cast<AudioEffect*>(host.create(makeEffect)->object)));
    }
    // Must stay declared before the effect. Members are destroyed in reverse order, so the host is
    // still there while the effect is being destroyed.
    ReenteringHost host;
    std::unique_ptr<Effect> effect;
};

TEST_F(EffectTest, ConstructionAsksOnlyAboutMidiAndWantsNone)
{
    // Only the resume at the end of construction may have run; it must not ask for MIDI.
    for (const HostCall& c : host.calls())
        EXPECT_NE(c.opcode, audioMasterWantMidi);
    // The record must point to the AudioEffect base, because the casts from its untyped pointer
    // start from that type.
    EXPECT_EQ(effect->getAeffect()->object, static_cast<AudioEffect*>(effect.get()));
}

TEST_F(EffectTest, HostCallbackMayCallTheDispatcherBack)
{
    effect->setParameterAutomated(kMidsParam, 0.25f);
    EXPECT_EQ(host.reentered, effect->getAeffect());
    ASSERT_EQ(host.displays.size(), 1u);
    EXPECT_FALSE(effect->isChainEnabled());  // the bypass sent from inside the callback took hold
    const std::vector<HostCall> calls = host.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().opcode, audioMasterAutomate);
    EXPECT_EQ(calls.back().index, kMidsParam);
    EXPECT_EQ(calls.back().opt, 0.25f);
}

TEST_F(EffectTest, EditAndIdleCallbacks)
{
    // Drops the calls recorded during construction, so that exactly three remain to be checked.
    host.clear();
    EXPECT_TRUE(effect->beginEdit(kDeepParam));   // the host answers 1
    EXPECT_FALSE(effect->endEdit(kDeepParam));    // the host answers 0
    effect->masterIdle();
    const std::vector<HostCall> calls = host.calls();
    ASSERT_EQ(calls.size(), 3u);
    const VstInt32 opcodes[] = {audioMasterBeginEdit, audioMasterEndEdit, audioMasterIdle};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(calls[i].opcode, opcodes[i]);
    EXPECT_EQ(calls[0].index, kDeepParam);
    EXPECT_EQ(calls[1].index, kDeepParam);

    Effect orphan(nullptr);  // no host: nothing to call, nothing answered
    EXPECT_FALSE(orphan.beginEdit(kGainParam));
    orphan.masterIdle();
}

// Within the width, and never a number of another magnitude: what does not
// fit with two decimals loses decimals, then takes the exponent form.
TEST_F(EffectTest, Float2stringKeepsWithinTheGivenWidth)
{
    struct Case {
        float value;
        int maxLen;
        const char* text;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // At width 8, 123456.00 needs nine characters and loses a decimal, while 1234567 loses both.
    // 400000000 is too long even so and becomes 4.0e+08; although 4.00e+08 would fit, positive
    // numbers get no more digits than negative ones. Where even the shortest exponent form is too
    // long, as for -1e20 in 5, the field is filled with # signs.
    const Case cases[] = {
        {40.5f, 8, "40.50"},        {0.0f, 8, "0.00"},           {-15.0f, 8, "-15.00"},
        {400.0f, 8, "400.00"},      {3999.99f, 8, "3999.99"},    {-2500.0f, 8, "-2500.00"},
        {123456.0f, 8, "123456.0"}, {123456.78f, 8, "123456.8"}, {1234567.0f, 8, "1234567"},
        {-99999.99f, 8, "-100000"}, {40000000.0f, 8, "40000000"}, {4e8f, 8, "4.0e+08"},
        {-4e8f, 8, "-4.0e+08"},     {3.4e38f, 8, "3.4e+38"},     {-3.4e38f, 8, "-3.4e+38"},
        {4e8f, 12, "400000000.00"}, {3.4e38f, 12, "3.40000e+38"}, {inf, 8, "inf"},
        {-25.0f, 3, "-25"},         {1e20f, 5, "1e+20"},         {-1e20f, 5, "#####"},
        {1.5f, 0, ""},
    };
    for (const Case& c : cases) {
        char text[32];
        // The filler makes a missing terminator show. The width does not count the terminator, so
        // a buffer needs one byte more.
        std::memset(text, 'x', sizeof text);
        effect->float2string(c.value, text, c.maxLen);
        EXPECT_STREQ(text, c.text) << c.value << " in " << c.maxLen;
    }
}

TEST_F(EffectTest, AccumulatingTwinAddsAndFollowsEveryLength)
{
    effect->setBypass(true);
    struct Step {
        int n;
        int sizeAfter;
    };
    // This method sets the buffer to each block's length, down as well as up: after 2048 a block
    // of 512 gives 512. The replacing entry tested on the bundle keeps the larger size.
    const Step steps[] = {{8, 8}, {2048, 2048}, {512, 512}, {512, 512}};
    for (const Step& s : steps) {
        // The bypassed sum, 0.25 + 0.5 = 0.75, is added to what the outputs hold, giving 1.75 and
        // 2.75. These values are exact in float.
        std::vector<float> l(s.n, 0.25f), r(s.n, 0.5f), outL(s.n, 1.0f), outR(s.n, 2.0f);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        effect->process(in, out, s.n);
        EXPECT_EQ(effect->getWorkBufferSize(), s.sizeAfter);
        EXPECT_EQ(outL, std::vector<float>(s.n, 1.75f));
        EXPECT_EQ(outR, std::vector<float>(s.n, 2.75f));
    }
    std::vector<float> l(4, 1.0f), outL(4, 1.0f);
    float* in[2] = {l.data(), nullptr};
    // With one input and one output the sum is the left sample alone, 1 + 1 = 2, and the null
    // output is skipped.
    float* out[2] = {outL.data(), nullptr};
    effect->process(in, out, 4);
    EXPECT_EQ(outL, std::vector<float>(4, 2.0f));
}

TEST(EffectEditor, TheEffectCreatesItsEditorAndTheDispatcherForwardsTheEditorOpcodes)
{
    Effect effect(VstHost::callback);
    AEffect* e = effect.getAeffect();
    EXPECT_EQ(e->flags, 25) << "has-editor, can-mono and can-replacing";
    auto* editor = dynamic_cast<EffectEditor*>(effect.getEditor());
    ASSERT_NE(editor, nullptr);

    ERect* rect = nullptr;
    EXPECT_EQ(e->dispatcher(e, effEditGetRect, 0, 0, &rect, 0), 1);
    ERect* own = nullptr;
    editor->getRect(&own);
    // The same pointer, not merely equal contents: the dispatcher passes on the editor's own
    // rectangle.
    EXPECT_EQ(rect, own);
    // Without a window the frame lives offscreen.
    EXPECT_EQ(e->dispatcher(e, effEditOpen, 0, 0, nullptr, 0), 1);
    EXPECT_NE(editor->getFrame(), nullptr);
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    effect.setParameter(2, 0.25f);
    EXPECT_EQ(editor->getParamControl(2)->getValue(), 0.25f) << "told last, after the value is stored";
    e->dispatcher(e, effEditClose, 0, 0, nullptr, 0);
    EXPECT_EQ(editor->getFrame(), nullptr);
    // With the frame gone, an idle call and a parameter change must both cope with having no
    // controls to update.
    e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0);
    effect.setParameter(2, 0.5f);
}

}  // namespace
