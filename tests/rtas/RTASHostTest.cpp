// The LowtideRTAS module driven as Pro Tools drives a plug-in through the
// RTAS library: the entries, the group's names and codes, its one effect
// type, an instance on a mono track with its controls, automation, Master
// Bypass, the saved control state and the plug-in window.

#include "RTASModule.h"

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "tests/support/ObjectFile.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kParameterNames[20] = {
    "Gain", "Boost Enable", "Bass Level", "Mids Level", "Mids Frequency",
    "Treble Level", "Bright Enable", "Deep Enable", "Drive Level", "Limiter Clipping",
    "EQ Enable", "EQ Band 1 Level", "EQ Band 2 Level", "EQ Band 3 Level", "EQ Band 4 Level",
    "EQ Band 5 Level", "EQ Band 6 Level", "EQ Band 7 Level", "EQ Output Level", "Cabinet Select",
};
const float kProgram0[20] = {0.405f, 0.0f, 0.785f, 0.815f, 0.55f, 0.84f, 1.0f, 1.0f, 0.74f, 0.43f,
                             1.0f, 0.8194f, 0.8194f, 0.5417f, 0.375f, 0.4167f, 0.6806f, 0.7083f, 0.4167f, 1.0f};

// The same effect class as the instances', made through the VST entry that
// the module also exports: the oracle for what the process's effect must
// have heard.
class VstReference {
public:
    explicit VstReference(VstEntry entry) : effect(host.create(entry)) {}
    ~VstReference()
    {
        if (effect)
            VstClient(effect).close();
    }
    std::vector<float> render(const std::vector<float>& input, int block)
    {
        std::vector<float> in(input), out(input.size());
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block)) {
            const VstInt32 n = static_cast<VstInt32>(std::min<std::size_t>(block, input.size() - at));
            float* ins[2] = {in.data() + at, nullptr};
            float* outs[2] = {out.data() + at, nullptr};
            VstClient(effect).processReplacing(ins, outs, n);
        }
        return out;
    }

    VstHost host;
    AEffect* effect;
};

// The number of samples at which two renders differ.
std::size_t differences(const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t n = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        n += std::memcmp(&a[k], &b[k], sizeof(float)) != 0;
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(Module, ExportsTheTwoLibraryEntriesAndTheVstEntryForItsArchitecture)
{
    RTASModule module;
    ASSERT_NE(module.handle, nullptr) << module.error;
    std::vector<std::string> exported = exportedSymbols(LOWTIDE_RTAS_SO);
    EXPECT_EQ(std::set<std::string>(exported.begin(), exported.end()),
              (std::set<std::string>{"CloseMachOPlugIn", "NewMachOPlugIn", "VSTPluginMain"}));
    EXPECT_EQ(exported.size(), 3u);
    EXPECT_EQ(dlsym(module.handle, "createEffectInstance"), nullptr);

    // The bundle's binary sits in the folder of the architecture it was built for.
    const std::string path = LOWTIDE_RTAS_SO;
    const std::string arch = sizeof(void*) == 4 ? "/LowtideRTAS.dpm/Contents/i386-linux/LowtideRTAS.so"
                                                : "/LowtideRTAS.dpm/Contents/x86_64-linux/LowtideRTAS.so";
    EXPECT_EQ(path.substr(path.size() - arch.size()), arch);
}

TEST(Module, EachEntryMakesAGroupAndInstancesMayOutliveIt)
{
    RTASModule module;
    ASSERT_NE(module.newPlugIn, nullptr);
    IPlugInGroup* first = module.newPlugIn();
    IPlugInGroup* second = module.newPlugIn();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    RecordingHost host;
    ProcessPtr process(first->GetEffectType(0)->CreateProcess(&host, 48000.0));
    ASSERT_NE(process, nullptr);
    module.closePlugIn(first);
    module.closePlugIn(second);
    // The instance holds its own effect and controls.
    const std::vector<float> input = bassSignal(1024, 3);
    EXPECT_GT(differences(renderMono(*process, input, 256), input), 0u);
}

TEST_F(OpenedModule, GroupHasItsNamesAndCodesByteForByte)
{
    // Whole strings, so a missing or extra line feed shows.
    EXPECT_EQ(std::string(group->GetManufacturerNames()), std::string("Brelmont\nBrmt\n"));
    EXPECT_EQ(group->GetManufacturerID(), 0x42726D74);  // 'Brmt'
    EXPECT_EQ(std::string(group->GetPlugInNames()), std::string("Brelmont Lowtide\nBrelmont LWT\nBM LWT\nBM"));
    EXPECT_EQ(group->GetPlugInVersion(), 1);
    ASSERT_EQ(group->GetNumGroupCapabilities(), 1);
    EXPECT_EQ(group->GetGroupCapability(0), 14);
    EXPECT_EQ(group->GetEffectType(1), nullptr);
    EXPECT_EQ(group->GetEffectType(-1), nullptr);
}

TEST_F(OpenedModule, OneEffectTypeMonoInMonoOut)
{
    EXPECT_EQ(type->GetTypeID(), 0x75695254);    // 'uiRT'
    EXPECT_EQ(type->GetPlugInID(), 0x6C777431);  // 'lwt1'
    EXPECT_EQ(type->GetCategory(), 64);
    EXPECT_EQ(std::string(type->GetTypeNames()), std::string("Brelmont Lowtide\nBrelmont LWT\nBrelmont\nBrlmt"));
    EXPECT_EQ(type->Query(kTypeAttributeQuery), 6);

    // The library's own 7 first, the definition's 8 and 48, then the stem formats' 29.
    std::vector<std::int32_t> capabilities;
    for (std::int32_t i = 0; i < type->GetNumCapabilities(); ++i)
        capabilities.push_back(type->GetCapability(i));
    EXPECT_EQ(capabilities, (std::vector<std::int32_t>{7, 8, 48, 29}));

    std::int32_t input = -1, output = -1, option = -1;
    type->GetStemFormats(&input, &output, &option);
    EXPECT_EQ(input, kStemFormatMono);
    EXPECT_EQ(output, kStemFormatMono);
    EXPECT_EQ(option, 0);

    ProcessPtr process = insert();
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->GetNumInputChannels(), 1);
    EXPECT_EQ(process->GetNumOutputChannels(), 1);
}

TEST_F(OpenedModule, ControlsAreTheParametersFromOneThenMasterBypass)
{
    ProcessPtr process = insert();
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(process->GetNumControls(), 21);
    for (std::int32_t k = 1; k <= 20; ++k) {
        RTASControlInfo info;
        ASSERT_TRUE(process->GetControlInfo(k, &info)) << k;
        EXPECT_EQ(info.id, 0x206c6420 + k - 1) << k;
        EXPECT_STREQ(info.name, kParameterNames[k - 1]) << k;
        EXPECT_EQ(info.kind, kControlLinear) << k;
        EXPECT_EQ(info.minimum, 0.0) << k;
        EXPECT_EQ(info.maximum, 1.0) << k;
        EXPECT_TRUE(info.automatable) << k;
        // Program 0, which the effect applies when it is made.
        EXPECT_EQ(info.initial, static_cast<double>(kProgram0[k - 1])) << k;
        EXPECT_EQ(process->GetControlValue(k), static_cast<double>(kProgram0[k - 1])) << k;
    }
    RTASControlInfo bypass;
    ASSERT_TRUE(process->GetControlInfo(21, &bypass));
    EXPECT_EQ(bypass.id, 0x62797061);  // 'bypa'
    EXPECT_STREQ(bypass.name, "Master Bypass");
    EXPECT_EQ(bypass.kind, kControlOnOff);
    EXPECT_EQ(bypass.initial, 0.0);
    EXPECT_EQ(process->GetMasterBypassControl(), 21);

    RTASControlInfo none;
    EXPECT_FALSE(process->GetControlInfo(0, &none));
    EXPECT_FALSE(process->GetControlInfo(22, &none));
}

// A host's change of control k is the effect's setParameter(k - 1): the
// instance renders exactly what the same effect class renders with that
// parameter set, and something other than without it.
TEST_F(OpenedModule, ControlChangesReachTheParameterBelowThem)
{
    struct Case {
        std::int32_t control;
        double value;
        const char* what;
    };
    const Case cases[] = {
        {1, 0.95, "control 1, Gain"},
        {9, 0.1, "control 9, Drive Level"},
        {20, 0.1, "control 20, Cabinet Select: D.I."},
        {20, 0.5, "control 20, Cabinet Select: 1x15"},
    };
    const std::vector<float> input = bassSignal(8192, 11);
    ProcessPtr untouched = insert();
    ASSERT_NE(untouched, nullptr);
    const std::vector<float> plain = renderMono(*untouched, input, 512);
    for (const Case& c : cases) {
        ProcessPtr process = insert();
        ASSERT_NE(process, nullptr);
        process->SetControlValue(c.control, c.value);
        EXPECT_EQ(process->GetControlValue(c.control), c.value) << c.what;
        const std::vector<float> out = renderMono(*process, input, 512);

        VstReference reference(module.vstEntry);
        ASSERT_NE(reference.effect, nullptr);
        VstClient(reference.effect).setParameter(c.control - 1, static_cast<float>(c.value));
        EXPECT_EQ(differences(out, reference.render(input, 512)), 0u) << c.what;
        EXPECT_GT(differences(out, plain), input.size() / 2) << c.what;
    }
    EXPECT_TRUE(host.events.empty()) << "a host's own changes are not reported back to it";
}

TEST_F(OpenedModule, ControlValuesStayWithinTheirRange)
{
    struct Case {
        std::int32_t control;
        double value;
        double kept;
    };
    const Case cases[] = {
        {1, 1.5, 1.0}, {1, -0.5, 0.0}, {1, std::nan(""), 0.0}, {1, 0.25, 0.25},
        {21, 0.7, 1.0}, {21, 0.2, 0.0},
    };
    ProcessPtr process = insert();
    ASSERT_NE(process, nullptr);
    for (const Case& c : cases) {
        process->SetControlValue(c.control, c.value);
        EXPECT_EQ(process->GetControlValue(c.control), c.kept) << c.control << " set to " << c.value;
    }
    // There is no control 0 or 22 to set.
    process->SetControlValue(0, 0.5);
    process->SetControlValue(22, 0.5);
    EXPECT_EQ(process->GetControlValue(1), 0.25);
}

// The kit passes no rate: at 96000 Hz the effect still runs the chain in
// its 44100 Hz class, as an effect never told a rate does.
TEST_F(OpenedModule, AHostAt96kHzStillHearsTheChainAt44100)
{
    ProcessPtr process = insert(96000.0);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->GetSampleRate(), 96000.0);
    const std::vector<float> input = bassSignal(8192, 5);
    const std::vector<float> out = renderMono(*process, input, 480);

    VstReference at44100(module.vstEntry);
    EXPECT_EQ(differences(out, at44100.render(input, 480)), 0u);
    VstReference at96000(module.vstEntry);
    VstClient(at96000.effect).setSampleRate(96000.0f);
    EXPECT_GT(differences(out, at96000.render(input, 480)), input.size() / 2)
        << "the two rates must sound different for this test to mean anything";
}

// While Master Bypass is on the input passes untouched and the effect is not
// called at all: afterwards it continues exactly where it stopped.
TEST_F(OpenedModule, MasterBypassPassesTheInputAndFreezesTheEffect)
{
    const std::vector<float> before = bassSignal(3000, 1);
    const std::vector<float> during = bassSignal(2500, 2);  // another length, too
    const std::vector<float> after = bassSignal(3000, 3);

    ProcessPtr bypassed = insert();
    ProcessPtr never = insert();
    ASSERT_NE(bypassed, nullptr);
    ASSERT_NE(never, nullptr);
    renderMono(*bypassed, before, 500);
    renderMono(*never, before, 500);

    bypassed->SetControlValue(21, 1.0);
    EXPECT_EQ(differences(renderMono(*bypassed, during, 250), during), 0u);
    EXPECT_EQ(differences(renderMono(*bypassed, during, 250, true), during), 0u) << "in place";
    bypassed->SetControlValue(21, 0.0);

    const std::vector<float> resumed = renderMono(*bypassed, after, 500);
    EXPECT_EQ(differences(resumed, renderMono(*never, after, 500)), 0u);
    EXPECT_GT(differences(resumed, after), after.size() / 2) << "the effect runs again";
}

// Switching Master Bypass on and off sends the effect nothing: it renders as
// if the control had never moved.
TEST_F(OpenedModule, MasterBypassControlNeverReachesTheEffect)
{
    const std::vector<float> input = bassSignal(4096, 8);
    ProcessPtr toggled = insert();
    ProcessPtr never = insert();
    ASSERT_NE(toggled, nullptr);
    ASSERT_NE(never, nullptr);
    for (double v : {1.0, 0.0, 1.0, 0.0})
        toggled->SetControlValue(21, v);
    EXPECT_EQ(differences(renderMono(*toggled, input, 512), renderMono(*never, input, 512)), 0u);
}

// What a saved session keeps: the "Complete Controls State" chunk, which a
// new instance restores to the same controls and the same sound.
TEST_F(OpenedModule, CompleteControlsStateRestoresTheSession)
{
    ProcessPtr saved = insert();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->GetNumChunks(), 1);
    const RTASCode chunk = saved->GetChunkID(0);
    EXPECT_STREQ(saved->GetChunkName(chunk), "Complete Controls State");

    saved->SetControlValue(1, 0.9);
    saved->SetControlValue(20, 0.1);
    saved->SetControlValue(11, 0.0);
    saved->SetControlValue(21, 1.0);
    std::vector<unsigned char> data(static_cast<std::size_t>(saved->GetChunkSize(chunk)));
    ASSERT_EQ(data.size(), 8u + 12u * 21u);
    ASSERT_TRUE(saved->GetChunk(chunk, data.data(), static_cast<std::int32_t>(data.size())));

    ProcessPtr restored = insert();
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->SetChunk(chunk, data.data(), static_cast<std::int32_t>(data.size())));
    for (std::int32_t k = 1; k <= 21; ++k)
        EXPECT_EQ(restored->GetControlValue(k), saved->GetControlValue(k)) << k;

    const std::vector<float> input = bassSignal(4096, 9);
    EXPECT_EQ(differences(renderMono(*restored, input, 512), input), 0u) << "restored with Master Bypass on";
    saved->SetControlValue(21, 0.0);
    restored->SetControlValue(21, 0.0);
    EXPECT_EQ(differences(renderMono(*restored, input, 512), renderMono(*saved, input, 512)), 0u);
}

TEST_F(OpenedModule, PlugInWindowIs517By182)
{
    ProcessPtr process = insert();
    ASSERT_NE(process, nullptr);
    IPlugInView* view = process->GetCustomView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(process->GetCustomView(), view) << "one view per instance";
    std::int16_t left = -1, top = -1, right = -1, bottom = -1;
    view->GetRect(&left, &top, &right, &bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 517);
    EXPECT_EQ(bottom, 182);
}

}  // namespace
