// The LowtideAU bundle opened through its component entry as a host opens
// it. What reaches the Effect is seen by wrapping the entries of its AEffect,
// found through the unit's private property 5000.
#include "dsp/ParameterIndex.h"
#include "host/au/CFText.h"
#include "host/au/PropertyListFile.h"
#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "platform/vst/VstLibrary.h"
#include "tests/au/OpenedUnit.h"
#include "tests/support/ObjectFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens the unit inside the test process and watches both of its sides: the component calls a host
// makes, and the calls that arrive at the Effect behind it. The fixture opens a fresh unit,
// fetches its Effect and puts a spy on the AEffect entries; a test then acts through the unit or
// directly on the Effect and compares the recorded calls, the values and the events heard by a
// listener. The spy's records are shared between units, so tests clear them or install the spy
// again before the step they want to observe. Tests that need no spy check the bundle's files,
// exports and entry points.
const float kProgram3[kNumParams] = {0.35f,   0.0f,    0.845f,  0.645f,  0.36f,   0.87f,   1.0f,
                                     1.0f,    1.0f,    0.3f,    0.0f,    0.4722f, 0.5139f, 0.4583f,
                                     0.4167f, 0.4167f, 0.4306f, 0.5139f, 0.6944f, 0.5f};

class AUPlugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(bundle().component(), nullptr);
        ASSERT_EQ(unit.open(bundle().component()), noErr);
        effect = effectOf(unit);
        ASSERT_NE(effect, nullptr);
        // Installed after the open, so the records start empty and hold nothing of what the unit
        // did while it was being built.
        EffectSpy::install(effect->getAeffect());
    }

    // The start value -1 lies outside the range 0 to 1, so a read that wrote nothing cannot pass
    // for a real value.
    AudioUnitParameterValue parameter(AudioUnitParameterID id)
    {
        AudioUnitParameterValue v = -1;
        EXPECT_EQ(unit.getParameter(id, v), noErr);
        return v;
    }
    // Hears value changes and gestures of every parameter of the unit.
    void listenToEveryParameter() { listener.reset(new UnitListener(unit.unit())); }
    // Valid only after listenToEveryParameter, since until then there is no listener to read from.
    const std::vector<UnitListener::Event>& heard() const { return listener->heard; }

    HostedAudioUnit unit;
    // Belongs to the unit and must be fetched again whenever the unit is closed and reopened.
    AudioEffect* effect = nullptr;
    // Declared after the unit, so it is destroyed first, while the unit it listens to still
    // exists.
    std::unique_ptr<UnitListener> listener;
};

TEST(AUBundle, InfoPlistDescribesTheComponentAndTheSharedObjectExportsBothEntries)
{
    const AudioUnitBundle& b = bundle();
    EXPECT_EQ(b.description().componentType, fourCC("aufx"));
    EXPECT_EQ(b.description().componentManufacturer, fourCC("Brmt"));
    EXPECT_EQ(b.entryPoint(), "AUPlugEntry");
    EXPECT_EQ(b.name(), "Brelmont: Lowtide");
    EXPECT_EQ(b.version(), 1);

    // The whole list is compared, so one more exported symbol fails the test just as a missing one
    // does.
    EXPECT_EQ(exportedSymbols(LOWTIDE_AU_SO), (std::vector<std::string>{"AUPlugEntry", "VSTPluginMain"}));
}

// GNUstep too, for the Audio Unit's Cocoa view: the VST and RTAS bundles load
// in hosts that have no Objective-C runtime of their own to share.
TEST(AUBundle, OnlyTheAudioUnitBundleLinksTheSystemLibraryAndGNUstep)
{
    struct Case {
        const char* so;
        bool links;
    };
    // The RTAS row exists only in builds that make that bundle.
    const Case cases[] = {
        {LOWTIDE_AU_SO, true},
        {LOWTIDE_VST_SO, false},
#ifdef LOWTIDE_RTAS_SO
        {LOWTIDE_RTAS_SO, false},
#endif
    };
#ifdef LOWTIDE_AU_VIEW
    const bool view = true;
#else
    const bool view = false;
#endif
    // Matches on the start of the name, so the version numbers at the end of a library's file name
    // do not matter.
    const auto gnustep = [](const std::string& library) {
        return library.rfind("libgnustep-", 0) == 0 || library.rfind("libobjc.", 0) == 0;
    };
    for (const Case& c : cases) {
        const std::vector<std::string> needed = neededLibraries(c.so);
        // The helper reports its own failure as an entry of the list. Without this check a failed
        // readelf would look like a library with no dependencies, and the rows that expect none
        // would pass.
        EXPECT_EQ(std::count(needed.begin(), needed.end(), "readelf -d failed"), 0) << c.so;
        EXPECT_EQ(std::count(needed.begin(), needed.end(), "libLowtideAUSystem.so"), c.links ? 1 : 0) << c.so;
        // Holds in both directions: a GNUstep library must be present when the unit is built with
        // its view and absent in the other cases.
        EXPECT_EQ(std::count_if(needed.begin(), needed.end(), gnustep) > 0, c.links && view) << c.so;
    }
}

TEST(AUBundle, CarriesTheEditorsImagesAsTheVstBundleDoes)
{
    const std::string au = std::string(LOWTIDE_AU_BUNDLE) + "/Contents/Resources/";
    const std::string vst = std::string(LOWTIDE_VST_BUNDLE) + "/Contents/Resources/";
    // The ids have gaps: 128 to 140, 142 to 150 and four single ones, 26 images in all.
    std::vector<int> ids;
    for (int id = 128; id <= 140; ++id)
        ids.push_back(id);
    for (int id = 142; id <= 150; ++id)
        ids.push_back(id);
    for (int id : {162, 163, 164, 167})
        ids.push_back(id);
    for (int id : ids) {
        char name[32];
        // The id is padded to five digits, so 128 becomes bmp00128.png.
        std::snprintf(name, sizeof name, "bmp%05d.png", id);
        std::ifstream a(au + name, std::ios::binary), v(vst + name, std::ios::binary);
        ASSERT_TRUE(a.good()) << au + name;
        ASSERT_TRUE(v.good()) << vst + name;
        // The extra parentheses around the first argument keep the line from being read as a
        // function declaration.
        const std::string auBytes((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string vstBytes((std::istreambuf_iterator<char>(v)), std::istreambuf_iterator<char>());
        // Two empty files would compare as equal, so emptiness is ruled out first.
        EXPECT_FALSE(auBytes.empty()) << name;
        EXPECT_EQ(auBytes, vstBytes) << name;
    }
}

TEST(AUBundle, ItsVstEntryGivesTheSameEffect)
{
    VstLibrary library;
    std::string error;
    ASSERT_TRUE(library.open(LOWTIDE_AU_SO, error)) << error;
    library.leaveLoaded();
    VstHost host;
    // The effect is made through the VST entry of the same shared object that holds the unit, with
    // an ordinary VST host behind it and no unit involved.
    VstClient fx(host.create(reinterpret_cast<VstEntry>(library.symbol("VSTPluginMain"))));
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx.effect()->uniqueID, fourCharCode('K', 'R', 'V', 'Q'));
    EXPECT_EQ(fx.effect()->numParams, kNumParams);
    EXPECT_EQ(fx.effectName(), "Lowtide");
    fx.close();
}

TEST_F(AUPlugTest, TheVersionSelectorAnswersOne)
{
    EXPECT_EQ(GetComponentVersion(unit.unit()), 1);
}

TEST_F(AUPlugTest, ParametersAreTheEffectsTwentyInTheGlobalScope)
{
    std::vector<AudioUnitParameterID> expected;
    for (AudioUnitParameterID i = 0; i < kNumParams; ++i)
        expected.push_back(i);
    // Compares the order as well as the contents: the ids run from 0 to 19 without a gap.
    EXPECT_EQ(unit.parameterList(), expected);

    AudioUnitParameterInfo info;
    // Cleared first so that the fields checked below never hold leftover stack contents.
    std::memset(&info, 0, sizeof info);
    UInt32 size = sizeof info;
    // For this property the element argument carries the parameter's id.
    ASSERT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, kCabinetSelectParam, &info, &size),
              noErr);
    EXPECT_STREQ(info.name, "Cabinet Select");
    EXPECT_EQ(cfText(info.cfNameString), "Cabinet Select");
    // A count of 1 means that nobody else holds the string, so the release below frees it.
    EXPECT_EQ(CFGetRetainCount(info.cfNameString), 1) << "the caller's to release";
    CFRelease(info.cfNameString);
    EXPECT_EQ(info.unit, kAudioUnitParameterUnit_Generic);
    EXPECT_EQ(info.minValue, 0.0f);
    EXPECT_EQ(info.maxValue, 1.0f);
    EXPECT_EQ(info.defaultValue, 0.5f);
    EXPECT_EQ(info.flags, 0xE8000011u);
    EXPECT_EQ(info.unitName, nullptr);
    EXPECT_EQ(info.clumpID, 0u);

    const std::pair<AudioUnitParameterID, const char*> names[] = {
        {kGainParam, "Gain"}, {kLimiterParam, "Limiter Clipping"}, {kEqOutputParam, "EQ Output Level"}};
    for (const auto& n : names) {
        HostedAudioUnit::ParameterInfo p;
        ASSERT_EQ(unit.parameterInfo(n.first, p), noErr);
        EXPECT_EQ(p.name, n.second);
        EXPECT_EQ(p.defaultValue, 0.5f) << "not the value of program 0";
    }
}

TEST_F(AUPlugTest, ParameterInfoForAnotherScopeOrABeyondTheListIsRefusedAndLeavesTheRecord)
{
    // The ids are valid in the global scope except for the first row's 20, which is one past the
    // last. The other two rows are refused for their scope alone.
    const struct {
        AudioUnitScope scope;
        AudioUnitParameterID id;
    } cases[] = {{kAudioUnitScope_Global, kNumParams}, {kAudioUnitScope_Input, kGainParam}, {kAudioUnitScope_Output, kMidsParam}};
    for (const auto& c : cases) {
        AudioUnitParameterInfo info, before;
        // A recognisable fill pattern: comparing the whole record afterwards shows that a refused
        // call wrote to no part of it.
        std::memset(&info, 0xAB, sizeof info);
        before = info;
        UInt32 size = sizeof info;
        EXPECT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_ParameterInfo, c.scope, c.id, &info, &size),
                  kAudioUnitErr_InvalidParameter);
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    }
}

TEST_F(AUPlugTest, TheTenProgramsAreTheFactoryPresets)
{
    const char* names[] = {"Bass Grimsel", "Deep Tube D.I.", "Warm Limiter", "Classic Bass Rig", "Slap It",
                           "Rehearsal Amp", "Pillow Soft", "Growl n' Snarl", "Crunchy Bass", "Anesthesia"};
    const std::vector<HostedAudioUnit::Preset> presets = unit.factoryPresets();
    ASSERT_EQ(presets.size(), static_cast<std::size_t>(Effect::kNumPrograms));
    for (int i = 0; i < Effect::kNumPrograms; ++i) {
        EXPECT_EQ(presets[i].number, i);
        EXPECT_EQ(presets[i].name, names[i]);
    }
    // The array is the caller's; the records stay the unit's.
    CFArrayRef array = nullptr;
    UInt32 size = sizeof array;
    ASSERT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &array, &size),
              noErr);
    // One reference is the caller's and is given up below; the other one stays behind, so the
    // release does not destroy the array.
    EXPECT_EQ(CFGetRetainCount(array), 2);
    CFRelease(array);
}

TEST_F(AUPlugTest, APresetNumberBeyondTheProgramsIsRefusedAndChangesNothing)
{
    ASSERT_EQ(unit.setPresentPreset(2), noErr);
    // A value of the user's that program 2 does not hold.
    ASSERT_EQ(unit.setParameter(kMidsParam, 0.125f), noErr);
    // Taken after the user's change, so the comparison below would notice if a refused preset had
    // reset that value to the program's.
    CFPropertyListRef before = nullptr;
    ASSERT_EQ(unit.saveState(before), noErr);
    // The spy is installed anew to drop the program change that selecting preset 2 recorded; the
    // loop expects to find none.
    EffectSpy::install(effect->getAeffect());
    // Presets are numbered 0 to 9, so 10 is the first number out of range.
    for (SInt32 n : {Effect::kNumPrograms, Effect::kNumPrograms + 1}) {
        EXPECT_EQ(unit.setPresentPreset(n), kAudioUnitErr_InvalidPropertyValue);
        EXPECT_TRUE(EffectSpy::calls(effSetProgram).empty());
        EXPECT_EQ(unit.presentPreset().number, 2);
        EXPECT_EQ(effect->getProgram(), 2);
        CFPropertyListRef after = nullptr;
        ASSERT_EQ(unit.saveState(after), noErr);
        // CFEqual compares the contents of the two property lists, not their addresses.
        EXPECT_TRUE(CFEqual(before, after)) << "the global element's values and the state are as they were";
        CFRelease(after);
    }
    EXPECT_EQ(parameter(kMidsParam), 0.125f);
    CFRelease(before);
}

TEST_F(AUPlugTest, AfterPresetThreeEveryParameterAnswersProgramThreesValue)
{
    ASSERT_EQ(unit.setPresentPreset(3), noErr);
    const std::vector<EffectSpy::Dispatch> programs = EffectSpy::calls(effSetProgram);
    // Exactly one program change, carrying the preset's number as its value.
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].value, 3);
    const HostedAudioUnit::Preset present = unit.presentPreset();
    EXPECT_EQ(present.number, 3);
    EXPECT_EQ(present.name, "Classic Bass Rig");
    // The table at the top lists program 3 in the order of the parameter ids, and the values must
    // match exactly, with no scaling or rounding on the way.
    for (AudioUnitParameterID i = 0; i < kNumParams; ++i)
        EXPECT_EQ(parameter(i), kProgram3[i]) << i;
    EXPECT_TRUE(EffectSpy::setParameters.empty()) << "the preset reaches the effect as one program change";
}

TEST_F(AUPlugTest, SetParameterReachesTheEffectUnscaledOnlyForItsParameters)
{
    ASSERT_EQ(unit.setParameter(kMidsParam, 0.9f), noErr);
    ASSERT_EQ(EffectSpy::setParameters.size(), 1u);
    // The spy stores each call as a pair of index and value, in the order of arrival.
    EXPECT_EQ(EffectSpy::setParameters[0], Set(kMidsParam, 0.9f));
    EXPECT_EQ(effect->getParameter(kMidsParam), 0.9f);

    EffectSpy::setParameters.clear();
    // The results of these two calls are left unchecked: what counts is that neither reaches the
    // effect, which the last line of the test verifies.
    AudioUnitSetParameter(unit.unit(), kNumParams, kAudioUnitScope_Global, 0, 0.5f, 0);
    AudioUnitSetParameter(unit.unit(), kGainParam, kAudioUnitScope_Input, 0, 0.5f, 0);
    // Once the unit is initialized an unknown id is answered with an error, so the
    // pseudo-parameters are tried after this point.
    ASSERT_EQ(unit.configure(44100, 2, 512), noErr);
    ASSERT_EQ(unit.initialize(), noErr);
    // The effect's pseudo-parameters are no parameters of the unit (the set of
    // kNumParams above, before Initialize, made one in the element).
    for (AudioUnitParameterID id : {kMasterEnableParam, kClipLedParam})
        EXPECT_EQ(AudioUnitSetParameter(unit.unit(), id, kAudioUnitScope_Global, 0, 0.5f, 0),
                  kAudioUnitErr_InvalidParameter);
    // Covers every set since the records were cleared, those before Initialize included.
    EXPECT_TRUE(EffectSpy::setParameters.empty());
}

TEST_F(AUPlugTest, TheEffectIsTheMasterCopyOfEveryValue)
{
    // Changes the effect behind the unit's back. If the unit answered from a copy of its own, the
    // next line would still see the old value.
    effect->setParameter(kTrebleParam, 0.125f);
    EXPECT_EQ(parameter(kTrebleParam), 0.125f);
}

// Renders frames of a ramp through the unit: the first input, and half of it inverted for the second.
struct Rendered {
    std::vector<float> left, right;
};

// Runs one block through the unit and returns both output buffers. With the default slope, 512
// frames climb from 0 to 0.511; the ramp starts again after 700 frames, so a single block of that
// size has no jump in it.
Rendered renderRamp(HostedAudioUnit& u, UInt32 frames, float slope = 0.001f)
{
    std::vector<float> inL(frames), inR(frames);
    for (UInt32 k = 0; k < frames; ++k) {
        inL[k] = slope * static_cast<float>(k % 700);
        inR[k] = -0.5f * inL[k];
    }
    // No input here produces -7, so a sample that still holds it after the call was never written.
    Rendered r{std::vector<float>(frames, -7.0f), std::vector<float>(frames, -7.0f)};
    // Two buffers are offered whatever the configuration, and a mono unit is expected to leave the
    // second output alone.
    const float* ins[2] = {inL.data(), inR.data()};
    float* outs[2] = {r.left.data(), r.right.data()};
    EXPECT_EQ(u.process(ins, outs, frames), noErr);
    return r;
}

TEST_F(AUPlugTest, MonoRendersGiveTheEffectNullSecondPointersAndStereoBothOutputsTheSame)
{
    for (UInt32 channels : {1u, 2u}) {
        SCOPED_TRACE(channels);
        // The channel count is set on a new unit each time. The old effect pointer is dead after
        // the close, so the effect is fetched again and the spy put on the new one, which also
        // empties the records.
        unit.close();
        ASSERT_EQ(unit.open(bundle().component()), noErr);
        effect = effectOf(unit);
        EffectSpy::install(effect->getAeffect());
        ASSERT_EQ(unit.configure(44100, channels, 512), noErr);
        ASSERT_EQ(unit.initialize(), noErr);
        const Rendered r = renderRamp(unit, 512);
        ASSERT_EQ(EffectSpy::processes.size(), 1u);
        EXPECT_EQ(EffectSpy::processes[0].secondInput, channels == 2);
        EXPECT_EQ(EffectSpy::processes[0].secondOutput, channels == 2);
        EXPECT_EQ(EffectSpy::processes[0].frames, 512);
        if (channels == 2)
            EXPECT_EQ(r.left, r.right);
        else
            EXPECT_EQ(r.right, std::vector<float>(512, -7.0f)) << "only output 0 is written";
        // Shows that there is sound at all, since equal channels could also be two silent ones.
        EXPECT_NE(r.left[300], 0.0f);
    }
}

TEST_F(AUPlugTest, APulledInputFlaggedSilentComesOutSilent)
{
    ASSERT_EQ(unit.configure(44100, 2, 512), noErr);
    ASSERT_EQ(unit.initialize(), noErr);
    // The buffers still hold a ramp up to 5.11, so zeros at the output show that the flag decides
    // and not the data.
    unit.flagInputSilent(true);
    const Rendered r = renderRamp(unit, 512, 0.01f);
    EXPECT_EQ(r.left, std::vector<float>(512, 0.0f));
    EXPECT_EQ(r.right, std::vector<float>(512, 0.0f));
}

TEST_F(AUPlugTest, WhileBypassedTheInputGoesThroughAndTheEffectIsNotCalled)
{
    ASSERT_EQ(unit.configure(44100, 2, 512), noErr);
    ASSERT_EQ(unit.initialize(), noErr);
    const UInt32 on = 1;
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, sizeof on),
              noErr);
    const Rendered r = renderRamp(unit, 256);
    EXPECT_TRUE(EffectSpy::processes.empty());
    // Compared exactly, which works because the expected value is computed with the same float
    // operations as the input. Sample 100 is about 0.1 on the left and -0.05 on the right.
    EXPECT_EQ(r.left[100], 0.001f * 100);
    EXPECT_EQ(r.right[100], -0.5f * (0.001f * 100));
}

TEST_F(AUPlugTest, ScheduledParameterEventsNeverReachTheEffectNorTheSound)
{
    // A second unit with the same settings and no events gives the sound to compare against. It
    // has no spy, so its calls do not enter the counts below.
    HostedAudioUnit plain;
    ASSERT_EQ(plain.open(bundle().component()), noErr);
    for (HostedAudioUnit* u : {&unit, &plain}) {
        ASSERT_EQ(u->configure(44100, 1, 512), noErr);
        ASSERT_EQ(u->initialize(), noErr);
    }
    for (int block = 0; block < 4; ++block) {
        AudioUnitParameterEvent events[2] = {};
        events[0] = {kAudioUnitScope_Global, 0, kGainParam, kParameterEvent_Immediate, {}};
        // Takes effect 100 frames into the block, with the value 0.9.
        events[0].eventValues.immediate = {100, 0.9f};
        events[1] = {kAudioUnitScope_Global, 0, kCabinetSelectParam, kParameterEvent_Ramped, {}};
        // Begins at frame 200 and runs for 100 frames, from 0 to 1.
        events[1].eventValues.ramp = {200, 100, 0.0f, 1.0f};
        ASSERT_EQ(AudioUnitScheduleParameters(unit.unit(), events, 2), noErr);
        const Rendered scheduled = renderRamp(unit, 512, 0.002f);
        const Rendered without = renderRamp(plain, 512, 0.002f);
        // Checked after every block, because a change that had slipped into the effect could show
        // up later than the block it was scheduled for.
        EXPECT_EQ(scheduled.left, without.left) << block;
    }
    EXPECT_TRUE(EffectSpy::setParameters.empty());
    // The events cut a block of 512 frames at 100, 200 and 300, where the ramp ends, which makes
    // four slices; four blocks give 16 calls.
    EXPECT_EQ(EffectSpy::processes.size(), 4u * 4u) << "one call per slice";
}

TEST_F(AUPlugTest, RestoreStatePassesEveryValueInIndexOrderAndKeepsTheProgramNumber)
{
    ASSERT_EQ(unit.setPresentPreset(3), noErr);
    // Moves one value away from program 3, so the test can tell restored values from the preset's
    // own.
    unit.setParameter(kGainParam, 0.625f);
    CFPropertyListRef state = nullptr;
    ASSERT_EQ(unit.saveState(state), noErr);

    HostedAudioUnit other;
    ASSERT_EQ(other.open(bundle().component()), noErr);
    AudioEffect* otherEffect = effectOf(other);
    // A program other than the saved one, so that the check on the program number below can tell
    // them apart.
    ASSERT_EQ(other.setPresentPreset(5), noErr);
    // Installed after the preset change, which leaves the restore as the only source of recorded
    // calls.
    EffectSpy::install(otherEffect->getAeffect());
    ASSERT_EQ(other.restoreState(state), noErr);

    ASSERT_EQ(EffectSpy::setParameters.size(), static_cast<std::size_t>(kNumParams));
    for (VstInt32 i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(EffectSpy::setParameters[i].first, i);
        EXPECT_EQ(EffectSpy::setParameters[i].second, i == kGainParam ? 0.625f : kProgram3[i]) << i;
    }
    EXPECT_EQ(otherEffect->getProgram(), 5) << "the program number is not part of the state";
    // The name comes from the saved state although the effect stays on program 5.
    EXPECT_EQ(other.presentPreset().name, "Classic Bass Rig");
    // The values went into the effect's current program.
    ASSERT_EQ(other.setPresentPreset(5), noErr);
    AudioUnitParameterValue v = 0;
    other.getParameter(kGainParam, v);
    EXPECT_EQ(v, 0.625f);
    CFRelease(state);
}

TEST_F(AUPlugTest, AStateThatCannotBeRestoredStillHandsTheUnchangedValuesToTheEffect)
{
    CFPropertyListRef none = nullptr;
    // A null state is turned down at once, before anything is handed to the effect.
    EXPECT_EQ(unit.restoreState(none), kAudioUnitErr_InvalidParameter);
    EXPECT_TRUE(EffectSpy::setParameters.empty());

    unit.setParameter(kBassParam, 0.25f);
    // Drops the record of the set just made, so the count below covers the restore alone.
    EffectSpy::setParameters.clear();
    const SInt32 zero = 0;
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &zero);
    // A number is a valid property list object but no dictionary. The call fails, yet the unit
    // still passes its present values on, all 20 of them.
    EXPECT_EQ(unit.restoreState(number), kAudioUnitErr_InvalidPropertyValue);
    CFRelease(number);
    ASSERT_EQ(EffectSpy::setParameters.size(), static_cast<std::size_t>(kNumParams));
    EXPECT_EQ(EffectSpy::setParameters[kBassParam], Set(kBassParam, 0.25f));
}

TEST_F(AUPlugTest, TheStateSurvivesAnAupresetFileRoundTrip)
{
    unit.setPresentPreset(7);
    // A power of two, 1/16, which a float holds exactly.
    unit.setParameter(kEqBand1Param, 0.0625f);
    CFPropertyListRef state = nullptr;
    ASSERT_EQ(unit.saveState(state), noErr);
    // Has to be a writable array: mkdtemp replaces the six X characters in place with a unique
    // ending.
    char dir[] = "/tmp/lowtide-aupreset-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/state.aupreset";
    std::string error;
    ASSERT_TRUE(PropertyListFile::writeXml(file, state, error)) << error;
    CFPropertyListRef read = PropertyListFile::read(file, error);
    ASSERT_NE(read, nullptr) << error;
    EXPECT_TRUE(CFEqual(read, state));

    HostedAudioUnit other;
    ASSERT_EQ(other.open(bundle().component()), noErr);
    // Restores from what was read back, not from the state in memory, so an error in writing or
    // reading would show in the values.
    ASSERT_EQ(other.restoreState(read), noErr);
    for (AudioUnitParameterID i = 0; i < kNumParams; ++i) {
        AudioUnitParameterValue v = -1;
        other.getParameter(i, v);
        EXPECT_EQ(v, parameter(i)) << i;
    }
    EXPECT_EQ(other.presentPreset().name, "Growl n' Snarl");
    CFRelease(read);
    CFRelease(state);
    // The file goes first, since rmdir removes only an empty directory.
    unlink(file.c_str());
    rmdir(dir);
}

TEST_F(AUPlugTest, AStreamFormatChangeGivesTheEffectTheOutputRateAtOnce)
{
    AudioStreamBasicDescription format = canonicalAudioUnitFormat(48000, 2);
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format,
                                   sizeof format),
              noErr);
    std::vector<EffectSpy::Dispatch> rates = EffectSpy::calls(effSetSampleRate);
    ASSERT_EQ(rates.size(), 1u);
    // The sample rate travels in the float argument of the dispatcher, not in the value.
    EXPECT_EQ(rates[0].opt, 48000.0f);
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);

    // An input format change passes the output's rate as it is.
    format.mSampleRate = 96000;
    ASSERT_EQ(AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format,
                                   sizeof format),
              noErr);
    // Brings the input back to the output's rate, so that the two sides agree when the unit is
    // initialized.
    format.mSampleRate = 48000;
    AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format, sizeof format);
    ASSERT_EQ(unit.initialize(), noErr);
    rates = EffectSpy::calls(effSetSampleRate);
    // One from the output change, two from the input changes and one from Initialize.
    ASSERT_EQ(rates.size(), 4u);
    for (const EffectSpy::Dispatch& r : rates)
        EXPECT_EQ(r.opt, 48000.0f);
}

TEST_F(AUPlugTest, ResetSuspendsPassesTheRateAndResumes)
{
    ASSERT_EQ(unit.configure(96000, 2, 512), noErr);
    // Forgets the calls that the configuration caused, so that exactly the three of the reset
    // remain.
    EffectSpy::dispatches.clear();
    ASSERT_EQ(AudioUnitReset(unit.unit(), kAudioUnitScope_Global, 0), noErr);
    // The order matters: the effect is switched off with value 0, given its rate while it is
    // stopped, and switched on again with value 1.
    ASSERT_EQ(EffectSpy::dispatches.size(), 3u);
    EXPECT_EQ(EffectSpy::dispatches[0].opcode, effMainsChanged);
    EXPECT_EQ(EffectSpy::dispatches[0].value, 0);
    EXPECT_EQ(EffectSpy::dispatches[1].opcode, effSetSampleRate);
    EXPECT_EQ(EffectSpy::dispatches[1].opt, 96000.0f);
    EXPECT_EQ(EffectSpy::dispatches[2].opcode, effMainsChanged);
    EXPECT_EQ(EffectSpy::dispatches[2].value, 1);
}

TEST_F(AUPlugTest, InitializeRefusesAChannelConfigurationOtherThanMonoOrStereo)
{
    AudioStreamBasicDescription mono = canonicalAudioUnitFormat(44100, 1);
    // Only the input becomes mono and the output is left alone, so the pair matches neither
    // 1-in/1-out nor 2-in/2-out. The refusal comes at Initialize.
    AudioUnitSetProperty(unit.unit(), kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &mono, sizeof mono);
    EXPECT_EQ(unit.initialize(), kAudioUnitErr_FormatNotSupported);
    const std::vector<AUChannelInfo> configurations = unit.channelConfigurations();
    ASSERT_EQ(configurations.size(), 2u);
    EXPECT_EQ(configurations[0].inChannels, 1);
    EXPECT_EQ(configurations[0].outChannels, 1);
    EXPECT_EQ(configurations[1].inChannels, 2);
    EXPECT_EQ(configurations[1].outChannels, 2);
}

TEST_F(AUPlugTest, TheCallbackAnswersTheEffectAsItsTableSays)
{
    listenToEveryParameter();
    EXPECT_EQ(effect->getMasterVersion(), 2);
    // The valid indices are 0 to 19, so 25 and -1 fall out on either side.
    EXPECT_FALSE(effect->beginEdit(25));  // beyond the parameters
    EXPECT_FALSE(effect->endEdit(-1));
    effect->masterIdle();
    EXPECT_FALSE(static_cast<AudioEffectX*>(effect)->wantEvents());
    // Index 20 is the first one past the list; the two checks that follow show that it is neither
    // announced to the host nor sent back to the effect.
    effect->setParameterAutomated(kNumParams, 0.5f);
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(EffectSpy::setParameters.empty());

    // A valid index is accepted, and a gesture in which nothing moves gives its begin and its end
    // with no value change between them.
    EXPECT_TRUE(effect->beginEdit(kMidsParam));
    EXPECT_TRUE(effect->endEdit(kMidsParam));
    ASSERT_EQ(heard().size(), 2u);
    EXPECT_EQ(heard()[0].type, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(heard()[1].type, kAudioUnitEvent_EndParameterChangeGesture);
    EXPECT_EQ(heard()[1].id, static_cast<AudioUnitParameterID>(kMidsParam));
}

// An effect that calls before it has an AEffect of its own, or a stray
// call, learns nothing; not even the host's version.
TEST(AUCallback, WithoutAnEffectEveryOpcodeAnswersZero)
{
    char text[256] = {};
    // Each opcode is tried twice, once with empty arguments and once with a valid index and a real
    // buffer, so that the answer 0 cannot be put down to a missing argument.
    for (VstInt32 opcode = 0; opcode <= 50; ++opcode) {
        EXPECT_EQ(VST_Callback(nullptr, opcode, 0, 0, nullptr, 0.0f), 0) << opcode;
        EXPECT_EQ(VST_Callback(nullptr, opcode, kMidsParam, 1, text, 0.5f), 0) << opcode;
    }
}

TEST_F(AUPlugTest, AnAutomationOutsideAGestureIsWrappedInAGestureOfItsOwn)
{
    listenToEveryParameter();
    effect->setParameterAutomated(kMidFreqParam, 0.3f);
    // The listener hears begin, value and end, although the effect opened no gesture itself.
    ASSERT_EQ(heard().size(), 3u);
    EXPECT_EQ(heard()[0].type, kAudioUnitEvent_BeginParameterChangeGesture);
    EXPECT_EQ(heard()[1].type, kAudioUnitEvent_ParameterValueChange);
    EXPECT_EQ(heard()[1].value, 0.3f);
    EXPECT_EQ(heard()[2].type, kAudioUnitEvent_EndParameterChangeGesture);
    for (const UnitListener::Event& g : heard())
        EXPECT_EQ(g.id, static_cast<AudioUnitParameterID>(kMidFreqParam));
    // The unit's own set reached the effect a second time, with the same value.
    ASSERT_EQ(EffectSpy::setParameters.size(), 1u);
    EXPECT_EQ(EffectSpy::setParameters[0], Set(kMidFreqParam, 0.3f));
    EXPECT_EQ(parameter(kMidFreqParam), 0.3f);
}

TEST_F(AUPlugTest, InsideAGestureEachChangeIsOneValueNotification)
{
    listenToEveryParameter();
    ASSERT_TRUE(effect->beginEdit(kDriveParam));
    for (float v : {0.1f, 0.2f, 0.3f})
        effect->setParameterAutomated(kDriveParam, v);
    ASSERT_TRUE(effect->endEdit(kDriveParam));
    const AudioUnitEventType expected[] = {kAudioUnitEvent_BeginParameterChangeGesture, kAudioUnitEvent_ParameterValueChange,
                                           kAudioUnitEvent_ParameterValueChange, kAudioUnitEvent_ParameterValueChange,
                                           kAudioUnitEvent_EndParameterChangeGesture};
    // Begin, three values, end. Had each change been wrapped in a gesture of its own as well,
    // eleven events would have been heard.
    ASSERT_EQ(heard().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(heard()[i].type, expected[i]) << i;
    EXPECT_EQ(heard()[2].value, 0.2f);
    const std::vector<Set> sets = {{kDriveParam, 0.1f}, {kDriveParam, 0.2f}, {kDriveParam, 0.3f}};
    // Each notification has its matching set at the effect, in the same order, with none merged or
    // dropped.
    EXPECT_EQ(EffectSpy::setParameters, sets);
}

TEST_F(AUPlugTest, TheCocoaViewPropertyNamesTheBundleAndTheViewClassForTheCallerToRelease)
{
    char bundlePath[PATH_MAX];
    // The unit reports the resolved path, so the expected one is resolved as well.
    ASSERT_NE(realpath(LOWTIDE_AU_BUNDLE, bundlePath), nullptr);
    // The last place, scope 7 and element 9, is none of the standard ones: the answer must not
    // depend on where the property is asked for.
    const struct {
        AudioUnitScope scope;
        AudioUnitElement element;
    } places[] = {{kAudioUnitScope_Global, 0}, {kAudioUnitScope_Input, 0}, {kAudioUnitScope_Output, 3}, {7, 9}};
    for (const auto& p : places) {
        UInt32 size = 0;
        // Starts as true, so the false expected below must have been written by the call.
        Boolean writable = true;
        ASSERT_EQ(AudioUnitGetPropertyInfo(unit.unit(), kAudioUnitProperty_CocoaUI, p.scope, p.element, &size, &writable),
                  noErr);
        // Two pointers of 8 bytes: the bundle's location and one class name.
        EXPECT_EQ(size, 16u);
        EXPECT_FALSE(writable);
        AudioUnitCocoaViewInfo info{};
        ASSERT_EQ(AudioUnitGetProperty(unit.unit(), kAudioUnitProperty_CocoaUI, p.scope, p.element, &info, &size), noErr);
        char path[PATH_MAX] = {};
        ASSERT_TRUE(CFURLGetFileSystemRepresentation(info.mCocoaAUViewBundleLocation, true,
                                                     reinterpret_cast<UInt8*>(path), sizeof path));
        EXPECT_STREQ(path, bundlePath);
        EXPECT_EQ(cfText(info.mCocoaAUViewClass[0]), "BRM_LWT_AUCocoaUI");
        // One reference, the caller's: the sanitizer build reports it if it is not released.
        EXPECT_EQ(CFGetRetainCount(info.mCocoaAUViewBundleLocation), 1);
        // The caller owns both objects in the record, so both are released on every pass of the
        // loop.
        CFRelease(info.mCocoaAUViewBundleLocation);
        CFRelease(info.mCocoaAUViewClass[0]);
    }
}

TEST_F(AUPlugTest, ThePrivatePropertyGivesTheEffectAndCannotBeWritten)
{
    UInt32 size = 0;
    Boolean writable = true;
    // Asked for in the output scope at element 2, while the write further down uses the global
    // scope.
    ASSERT_EQ(AudioUnitGetPropertyInfo(unit.unit(), kEffectPointerProperty, kAudioUnitScope_Output, 2, &size, &writable),
              noErr);
    // The size of a single pointer: the property hands out the address of the effect itself.
    EXPECT_EQ(size, 8u);
    EXPECT_FALSE(writable);
    // The AEffect refers back to the C++ object, which confirms that the property gives that
    // object and not the AEffect.
    EXPECT_EQ(effect->getAeffect()->object, static_cast<void*>(effect));
    EXPECT_EQ(effect->getAeffect()->uniqueID, fourCharCode('K', 'R', 'V', 'Q'));
    void* other = nullptr;
    EXPECT_EQ(AudioUnitSetProperty(unit.unit(), kEffectPointerProperty, kAudioUnitScope_Global, 0, &other, sizeof other),
              kAudioUnitErr_PropertyNotWritable);
    // The neighbouring number is unknown to the unit, so 5000 is not simply part of an accepted
    // range.
    EXPECT_EQ(AudioUnitGetPropertyInfo(unit.unit(), 5001, kAudioUnitScope_Global, 0, &size, &writable),
              kAudioUnitErr_InvalidProperty);
    // After the refused write the property still leads to the same effect.
    EXPECT_EQ(effectOf(unit), effect);
}

TEST_F(AUPlugTest, AMidiMessageReachesTheEffectAsOneVstMidiEvent)
{
    // 0xB3 is a control change on the fourth channel, here controller 7 with value 100, placed 17
    // frames into the block.
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.unit(), 0xB3, 7, 100, 17), noErr);
    // A status byte has its top bit set and 0x07 does not, so this message never becomes an event.
    ASSERT_EQ(MusicDeviceMIDIEvent(unit.unit(), 0x07, 1, 2, 0), noErr);  // no status byte: dropped
    const std::vector<EffectSpy::Dispatch> events = EffectSpy::calls(effProcessEvents);
    ASSERT_EQ(events.size(), 1u);
    const EffectSpy::Dispatch& d = events[0];
    EXPECT_EQ(d.numEvents, 1);
    EXPECT_EQ(d.eventsReserved, 0);
    EXPECT_EQ(d.midi.type, kVstMidiType);
    // The size of the whole VST record: six 32-bit fields, four MIDI bytes and four single bytes
    // make 24 + 4 + 4.
    EXPECT_EQ(d.midi.byteSize, 32);
    EXPECT_EQ(d.midi.deltaFrames, 17);
    EXPECT_EQ(d.midi.flags, 0);
    EXPECT_EQ(d.midi.noteLength, 0);
    EXPECT_EQ(d.midi.noteOffset, 0);
    // Where char is signed the byte would read as -77, hence the cast before comparing.
    EXPECT_EQ(static_cast<unsigned char>(d.midi.midiData[0]), 0xB3);
    EXPECT_EQ(d.midi.midiData[1], 7);
    EXPECT_EQ(d.midi.midiData[2], 100);
    // A short MIDI message has at most three bytes, so the fourth one stays zero.
    EXPECT_EQ(d.midi.midiData[3], 0);
    EXPECT_EQ(d.midi.detune, 0);
    EXPECT_EQ(d.midi.noteOffVelocity, 0);
    EXPECT_EQ(d.midi.reserved1, 0);
    EXPECT_EQ(d.midi.reserved2, 0);
}

TEST_F(AUPlugTest, ClosingTheUnitClosesTheEffect)
{
    unit.close();
    // The records belong to the spy and outlast the effect, so they can be read after the close,
    // while the fixture's effect pointer may no longer be used.
    const std::vector<EffectSpy::Dispatch> closes = EffectSpy::calls(effClose);
    EXPECT_EQ(closes.size(), 1u);
}

}  // namespace
