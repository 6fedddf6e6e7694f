// The adapter kit and the library against a stand-in effect of three
// parameters that notes everything the kit does to it: what the kit sends,
// what it never sends, and how the effect's calls reach the host.

#include "RecordingHost.h"

#include "platform/rtas/CEffectProcess.h"
#include "platform/rtas/CTemplateCustomUI.h"
#include "platform/vst/AEffEditor.h"
#include "platform/vst/AudioEffectX.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" IPlugInGroup* NewMachOPlugIn();
extern "C" void CloseMachOPlugIn(IPlugInGroup* group);

namespace {

struct SetParameterCall {
    VstInt32 index;
    float value;
    bool operator==(const SetParameterCall& o) const { return index == o.index && value == o.value; }
};

struct RenderCall {
    float* in[2];
    float* out[2];
    VstInt32 frames;
};

std::vector<std::string>& editorJournal()
{
    static std::vector<std::string> journal;
    return journal;
}

// A rectangle unlike the plug-in window's, as a background image of another
// size gives; it notes what the custom view does with it.
class StandInEditor : public AEffEditor {
public:
    explicit StandInEditor(AudioEffect* effect) : AEffEditor(effect), rect{0, 0, 300, 640} {}
    bool getRect(ERect** r) override
    {
        *r = &rect;
        return true;
    }
    bool open(void* window) override
    {
        AEffEditor::open(window);
        editorJournal().push_back("open " + std::to_string(reinterpret_cast<std::uintptr_t>(window)));
        return true;
    }
    void idle() override { editorJournal().push_back("idle"); }
    void close() override
    {
        AEffEditor::close();
        editorJournal().push_back("close");
    }
    ERect rect;
};

class StandInEffect : public AudioEffectX {
public:
    enum Make { normal, refuse, fail };
    static Make make;
    static StandInEffect* last;
    static std::vector<std::string> journal;

    explicit StandInEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, 1, 3), callback(audioMaster)
    {
        new StandInEditor(this);
        last = this;
    }
    ~StandInEffect() override
    {
        journal.push_back("effect deleted");
        last = nullptr;
    }

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
    {
        opcodes.push_back(opcode);
        return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
    }
    void getParameterName(VstInt32 index, char* text) override
    {
        static const char* const names[3] = {"Alpha", "Beta", "Gamma"};
        std::strcpy(text, names[index]);
    }
    float getParameter(VstInt32 index) override { return values[index]; }
    void setParameter(VstInt32 index, float value) override
    {
        setParameters.push_back({index, value});
        if (index >= 0 && index < 3)
            values[index] = value;
    }
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
    {
        renders.push_back({{inputs[0], inputs[1]}, {outputs[0], outputs[1]}, frames});
        for (VstInt32 k = 0; k < frames; ++k)
            outputs[0][k] = 2.0f * inputs[0][k];
    }

    audioMasterCallback callback;
    float values[3] = {0.25f, 0.5f, 1.0f};
    std::vector<VstInt32> opcodes;
    std::vector<SetParameterCall> setParameters;
    std::vector<RenderCall> renders;
};

StandInEffect::Make StandInEffect::make = StandInEffect::normal;
StandInEffect* StandInEffect::last = nullptr;
std::vector<std::string> StandInEffect::journal;

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    if (StandInEffect::make == StandInEffect::refuse)
        return nullptr;
    if (StandInEffect::make == StandInEffect::fail)
        throw std::runtime_error("no effect");
    return new StandInEffect(audioMaster);
}

namespace {

class Kit : public ::testing::Test {
protected:
    void SetUp() override
    {
        StandInEffect::make = StandInEffect::normal;
        StandInEffect::journal.clear();
        group = NewMachOPlugIn();
        ASSERT_NE(group, nullptr);
        process.reset(group->GetEffectType(0)->CreateProcess(&host, 96000.0));
        ASSERT_NE(process, nullptr);
        effect = StandInEffect::last;
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        process.reset();
        CloseMachOPlugIn(group);
    }

    RecordingHost host;
    IPlugInGroup* group = nullptr;
    ProcessPtr process;
    StandInEffect* effect = nullptr;
};

TEST_F(Kit, OneControlPerParameterFromItsNameAndValueThenMasterBypass)
{
    ASSERT_EQ(process->GetNumControls(), 4);
    const char* const names[3] = {"Alpha", "Beta", "Gamma"};
    const double values[3] = {0.25, 0.5, 1.0};
    for (std::int32_t k = 1; k <= 3; ++k) {
        RTASControlInfo info;
        ASSERT_TRUE(process->GetControlInfo(k, &info));
        EXPECT_EQ(info.id, 0x206c6420 + k - 1);
        EXPECT_STREQ(info.name, names[k - 1]);
        EXPECT_EQ(info.kind, kControlLinear);
        EXPECT_EQ(info.initial, values[k - 1]);
        EXPECT_TRUE(info.automatable);
    }
    RTASControlInfo bypass;
    ASSERT_TRUE(process->GetControlInfo(4, &bypass));
    EXPECT_EQ(bypass.id, 0x62797061);
    EXPECT_STREQ(bypass.name, "Master Bypass");
    EXPECT_EQ(process->GetMasterBypassControl(), 4);
    // The names came through opcode 8, one call per parameter, and nothing else was sent.
    EXPECT_EQ(effect->opcodes, (std::vector<VstInt32>{effGetParamName, effGetParamName, effGetParamName}));
    EXPECT_TRUE(effect->setParameters.empty());
    EXPECT_NE(effect->getAeffect()->user, nullptr);
}

TEST_F(Kit, HostControlChangesBecomeSetParameterOfTheIndexBelow)
{
    struct Case {
        std::int32_t control;
        double value;
        std::vector<SetParameterCall> expected;
    };
    const Case cases[] = {
        {1, 0.3, {{0, 0.3f}}},
        {3, 0.7, {{2, 0.7f}}},
        {3, 1.25, {{2, 1.0f}}},  // kept within the control's range
        {4, 1.0, {}},            // Master Bypass stays in the kit
        {4, 0.0, {}},
        {0, 0.5, {}},
        {5, 0.5, {}},
    };
    for (const Case& c : cases) {
        effect->setParameters.clear();
        process->SetControlValue(c.control, c.value);
        EXPECT_EQ(effect->setParameters, c.expected) << "control " << c.control << " = " << c.value;
    }
}

// The editor's automate, begin and end of an edit reach the host as set,
// touch and release of control index + 1; the new value comes back to the
// effect as every control change does. Every call answers 0.
TEST_F(Kit, EffectCallbacksBecomeTouchSetAndReleaseOfTheControlAbove)
{
    EXPECT_FALSE(effect->beginEdit(1));
    effect->setParameterAutomated(1, 0.625f);
    EXPECT_FALSE(effect->endEdit(1));
    IEffectProcess* p = process.get();
    EXPECT_EQ(host.events, (std::vector<RecordingHost::Event>{{RecordingHost::touched, p, 2, 0.0},
                                                              {RecordingHost::changed, p, 2, 0.625},
                                                              {RecordingHost::released, p, 2, 0.0}}));
    EXPECT_EQ(process->GetControlValue(2), 0.625);
    // The effect's own setParameter, then the control's change applied back.
    EXPECT_EQ(effect->setParameters, (std::vector<SetParameterCall>{{1, 0.625f}, {1, 0.625f}}));
}

TEST_F(Kit, CallbacksTheKitCannotPlaceAnswerZeroAndDoNothing)
{
    struct Case {
        VstInt32 opcode;
        VstInt32 index;
    };
    const Case cases[] = {
        {audioMasterAutomate, -1}, {audioMasterAutomate, 4}, {audioMasterBeginEdit, 4},
        {audioMasterEndEdit, -1},  {audioMasterVersion, 0},  {audioMasterIdle, 0},
        {audioMasterGetSampleRate, 0}, {audioMasterAutomate, 2147483647},
    };
    AEffect* e = effect->getAeffect();
    for (const Case& c : cases)
        EXPECT_EQ(effect->callback(e, c.opcode, c.index, 0, nullptr, 0.5f), 0) << c.opcode << " " << c.index;
    // Without the kit's user pointer, or without an effect at all.
    AEffect orphan = *e;
    orphan.user = nullptr;
    EXPECT_EQ(effect->callback(&orphan, audioMasterAutomate, 0, 0, nullptr, 0.5f), 0);
    EXPECT_EQ(effect->callback(nullptr, audioMasterAutomate, 0, 0, nullptr, 0.5f), 0);
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(process->GetControlValue(1), 0.25);
}

TEST_F(Kit, RenderHandsTheEffectOneChannelAndMasterBypassCopiesWithoutIt)
{
    std::vector<float> in = {0.5f, -0.25f, 0.125f}, out(3, 9.0f);
    float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    process->Render(ins, outs, 3);
    ASSERT_EQ(effect->renders.size(), 1u);
    const RenderCall& r = effect->renders[0];
    EXPECT_EQ(r.in[0], in.data());
    EXPECT_EQ(r.in[1], nullptr);
    EXPECT_EQ(r.out[0], out.data());
    EXPECT_EQ(r.out[1], nullptr);
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(out, (std::vector<float>{1.0f, -0.5f, 0.25f}));

    process->SetControlValue(4, 1.0);
    std::fill(out.begin(), out.end(), 9.0f);
    process->Render(ins, outs, 3);
    EXPECT_EQ(out, in);
    process->Render(ins, ins, 3);
    EXPECT_EQ(in, (std::vector<float>{0.5f, -0.25f, 0.125f})) << "in place";
    EXPECT_EQ(effect->renders.size(), 1u) << "the effect is not called while bypassed";
}

// The kit keeps the host's rate for itself and never sends the effect a
// rate, block size, mains change, program, bypass or close.
TEST_F(Kit, TheEffectHearsOnlyParameterNamesAndIsDeletedWithoutClose)
{
    EXPECT_EQ(process->GetSampleRate(), 96000.0);
    std::vector<float> in(64, 0.1f), out(64);
    float* ins[1] = {in.data()};
    float* outs[1] = {out.data()};
    process->Render(ins, outs, 64);
    process->SetControlValue(2, 0.9);
    process->SetControlValue(4, 1.0);
    std::vector<unsigned char> chunk(static_cast<std::size_t>(process->GetChunkSize(CEffectProcess::kControlsStateChunk)));
    ASSERT_TRUE(process->GetChunk(CEffectProcess::kControlsStateChunk, chunk.data(), static_cast<std::int32_t>(chunk.size())));
    ASSERT_TRUE(process->SetChunk(CEffectProcess::kControlsStateChunk, chunk.data(), static_cast<std::int32_t>(chunk.size())));
    ASSERT_NE(process->GetCustomView(), nullptr);
    const std::vector<VstInt32> seen = effect->opcodes;
    EXPECT_EQ(seen, (std::vector<VstInt32>{effGetParamName, effGetParamName, effGetParamName}));

    // Deleted while its view existed; the deletion is noted once.
    process.reset();
    EXPECT_EQ(StandInEffect::journal, std::vector<std::string>{"effect deleted"});
    EXPECT_EQ(StandInEffect::last, nullptr);
}

// The plug-in window with its rectangle in view.
class WindowRectView : public CTemplateCustomUI {
public:
    using CTemplateCustomUI::CTemplateCustomUI;
    std::vector<VstInt16> kept() const
    {
        return {windowRect.left, windowRect.top, windowRect.right, windowRect.bottom};
    }
};

TEST_F(Kit, WindowIs517By182WhateverTheEditorsRectangle)
{
    ERect* editorRect = nullptr;
    ASSERT_TRUE(effect->getEditor()->getRect(&editorRect));
    ASSERT_EQ(editorRect->right, 640);
    std::int16_t left = -1, top = -1, right = -1, bottom = -1;
    process->GetCustomView()->GetRect(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<std::int16_t>{left, top, right, bottom}), (std::vector<std::int16_t>{0, 0, 517, 182}));

    // The rectangle is kept in the window's own as well.
    WindowRectView view(effect);
    left = top = right = bottom = -1;
    view.GetEditorWindowRect(&left, &top, &right, &bottom);
    EXPECT_EQ((std::vector<std::int16_t>{left, top, right, bottom}), (std::vector<std::int16_t>{0, 0, 517, 182}));
    EXPECT_EQ(view.kept(), (std::vector<VstInt16>{0, 0, 517, 182}));
}

// The plug-in window opens the effect's editor in itself, idles it and
// closes it again, only while it has a window. Draw requests and clicks are
// for editors of the GUI kit; a plain editor takes none.
TEST_F(Kit, TheWindowOpensIdlesAndClosesTheEffectsEditor)
{
    std::vector<std::string>& journal = editorJournal();
    journal.clear();
    IPlugInView* view = process->GetCustomView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Open(nullptr)) << "no window, nothing to open in";
    view->Idle();
    view->Close();
    EXPECT_TRUE(journal.empty());

    int first = 0, second = 0;
    const std::string firstId = std::to_string(reinterpret_cast<std::uintptr_t>(&first));
    const std::string secondId = std::to_string(reinterpret_cast<std::uintptr_t>(&second));
    EXPECT_TRUE(view->Open(&first));
    view->Idle();
    view->Draw(0, 0, 517, 182);
    view->Mouse(10, 10);
    EXPECT_TRUE(view->Open(&second)) << "opened again, in another window";
    view->Close();
    view->Close();
    view->Idle();
    EXPECT_EQ(journal, (std::vector<std::string>{"open " + firstId, "idle", "close", "open " + secondId, "close"}));

    // An instance that ends with its window open closes the editor before the effect goes.
    journal.clear();
    EXPECT_TRUE(view->Open(&first));
    process.reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"open " + firstId, "close"}));
    EXPECT_EQ(StandInEffect::journal, std::vector<std::string>{"effect deleted"});
}

// The chunk's bytes are what a saved session holds; they stay readable on
// every machine and by every later build.
TEST_F(Kit, ControlsStateChunkLayout)
{
    process->SetControlValue(1, 0.5);
    process->SetControlValue(4, 1.0);
    const RTASCode id = process->GetChunkID(0);
    EXPECT_EQ(id, 0x63747374);  // 'ctst'
    EXPECT_EQ(process->GetChunkID(1), 0);
    EXPECT_EQ(process->GetChunkName(0x12345678), nullptr);
    ASSERT_EQ(process->GetChunkSize(id), 8 + 4 * 12);
    std::vector<unsigned char> data(56);
    ASSERT_TRUE(process->GetChunk(id, data.data(), 56));
    const std::vector<unsigned char> expected = {
        0, 0, 0, 1, 0, 0, 0, 4,                                          // version 1, four controls
        0x20, 0x6c, 0x64, 0x20, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0,            // 0.5
        0x20, 0x6c, 0x64, 0x21, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0,            // 0.5
        0x20, 0x6c, 0x64, 0x22, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,            // 1.0
        0x62, 0x79, 0x70, 0x61, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0,            // Master Bypass on
    };
    EXPECT_EQ(data, expected);
    EXPECT_FALSE(process->GetChunk(id, data.data(), 55));
    EXPECT_FALSE(process->GetChunk(0x12345678, data.data(), 56));
    EXPECT_EQ(process->GetChunkSize(0x12345678), 0);
}

TEST_F(Kit, ControlsStateRestoresByIdAndRefusesWhatItCannotRead)
{
    const RTASCode id = CEffectProcess::kControlsStateChunk;
    auto record = [](std::vector<unsigned char>& v, std::uint32_t control, std::uint64_t valueBits) {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<unsigned char>(control >> s));
        for (int s = 56; s >= 0; s -= 8)
            v.push_back(static_cast<unsigned char>(valueBits >> s));
    };
    // Two known controls and one this process does not have, in another order.
    std::vector<unsigned char> good = {0, 0, 0, 1, 0, 0, 0, 3};
    record(good, 0x206c6422, 0x3FD0000000000000ull);  // control 3: 0.25
    record(good, 0x7a7a7a7a, 0x3FF0000000000000ull);  // unknown: ignored
    record(good, 0x62797061, 0x3FF0000000000000ull);  // Master Bypass on

    std::vector<unsigned char> badVersion(good), shortByOne(good.begin(), good.end() - 1),
        countTooHigh(good), wrapping = {0, 0, 0, 1, 0x15, 0x55, 0x55, 0x56};
    badVersion[3] = 2;
    countTooHigh[7] = 4;
    // 12 * 0x15555556 wraps round to 8 in 32 bits: a count that must not
    // pass for the 8 bytes that follow it.
    wrapping.resize(16, 0);
    struct Case {
        const char* what;
        RTASCode chunk;
        const std::vector<unsigned char>* data;
        std::int32_t size;
    };
    const std::vector<unsigned char> header = {0, 0, 0, 1};
    const Case refused[] = {
        {"another chunk", 0x12345678, &good, static_cast<std::int32_t>(good.size())},
        {"format version 2", id, &badVersion, static_cast<std::int32_t>(badVersion.size())},
        {"a record cut short", id, &shortByOne, static_cast<std::int32_t>(shortByOne.size())},
        {"more records counted than held", id, &countTooHigh, static_cast<std::int32_t>(countTooHigh.size())},
        {"a count that wraps", id, &wrapping, static_cast<std::int32_t>(wrapping.size())},
        {"no count", id, &header, 4},
        {"no data", id, nullptr, 0},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(process->SetChunk(c.chunk, c.data ? c.data->data() : nullptr, c.size)) << c.what;
        EXPECT_TRUE(effect->setParameters.empty()) << c.what;
        EXPECT_EQ(process->GetControlValue(4), 0.0) << c.what;
    }

    ASSERT_TRUE(process->SetChunk(id, good.data(), static_cast<std::int32_t>(good.size())));
    EXPECT_EQ(effect->setParameters, (std::vector<SetParameterCall>{{2, 0.25f}}));
    EXPECT_EQ(process->GetControlValue(3), 0.25);
    EXPECT_EQ(process->GetControlValue(4), 1.0);
    EXPECT_EQ(process->GetControlValue(1), 0.25) << "a control the chunk does not name keeps its value";
    EXPECT_TRUE(host.events.empty()) << "a restore is the host's own change";
}

TEST(KitCreation, NoProcessWhenTheEffectCannotBeMade)
{
    RecordingHost host;
    IPlugInGroup* group = NewMachOPlugIn();
    ASSERT_NE(group, nullptr);
    for (StandInEffect::Make make : {StandInEffect::refuse, StandInEffect::fail}) {
        StandInEffect::make = make;
        EXPECT_EQ(group->GetEffectType(0)->CreateProcess(&host, 44100.0), nullptr);
    }
    StandInEffect::make = StandInEffect::normal;
    CloseMachOPlugIn(group);
}

}  // namespace
