// What the unit's constructor asks of its Effect, seen from the first call:
// the link replaces the factory function with one that makes the real
// Effect and puts a recording dispatcher on its AEffect before the unit
// makes any call through it. The unit is this process's own, registered
// with the Component Manager under an entry of the test's.
#include "au/AUPlug.h"
#include "host/au/HostedAudioUnit.h"
#include "plugin/Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// The factory as the unit's code calls it, and the real one behind it.
AudioEffect* spiedCreateEffectInstance(audioMasterCallback audioMaster) __asm__("__wrap_" LOWTIDE_FACTORY_SYMBOL);
AudioEffect* realCreateEffectInstance(audioMasterCallback audioMaster) __asm__("__real_" LOWTIDE_FACTORY_SYMBOL);

namespace {

struct Dispatch {
    VstInt32 opcode, index;
    VstIntPtr value;
    bool withPointer;
};

std::vector<Dispatch> dispatches;
AEffectDispatcherProc originalDispatcher = nullptr;
// Opcode 29 writes the name and answers 0, as an effect may that never
// says it has indexed names; the name of the last program fills a text
// buffer of 256 characters.
bool denyIndexedNames = false;

VstIntPtr recordingDispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    dispatches.push_back({opcode, index, value, ptr != nullptr});
    const VstIntPtr answer = originalDispatcher(e, opcode, index, value, ptr, opt);
    if (opcode != effGetProgramNameIndexed || !denyIndexedNames)
        return answer;
    if (index == e->numPrograms - 1) {
        std::memset(ptr, 'x', 255);
        static_cast<char*>(ptr)[255] = 0;
    }
    return 0;
}

ComponentResult unitEntry(ComponentParameters* params, Handle storage)
{
    return ComponentEntryPoint<AUPlug>::Dispatch(params, reinterpret_cast<AUPlug*>(storage));
}

Component registeredUnit()
{
    static Component unit = [] {
        ComponentDescription d = {0x61756678 /* aufx */, 0x4C777463 /* Lwtc */, 0x4C777474 /* Lwtt */, 0, 0};
        return RegisterComponent(&d, unitEntry, 0, nullptr, nullptr, nullptr);
    }();
    return unit;
}

class AUConstruction : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispatches.clear();
        denyIndexedNames = false;
        ASSERT_NE(registeredUnit(), nullptr);
    }
    void TearDown() override { unit.close(); }

    // Opens the unit; what it dispatched while it was built.
    std::vector<Dispatch> construct()
    {
        EXPECT_EQ(unit.open(registeredUnit()), noErr);
        return dispatches;
    }

    HostedAudioUnit unit;
};

TEST_F(AUConstruction, ThePresetNamesComeFromOpcode29WhateverItAnswers)
{
    for (bool deny : {false, true}) {
        SCOPED_TRACE(deny ? "the effect answers 0" : "the effect answers 1");
        dispatches.clear();
        denyIndexedNames = deny;
        std::vector<Dispatch> made = construct();
        std::vector<Dispatch> names;
        for (const Dispatch& d : made) {
            EXPECT_NE(d.opcode, effSetProgram) << "no program switched to read a name";
            if (d.opcode == effGetProgramNameIndexed)
                names.push_back(d);
        }
        ASSERT_EQ(names.size(), static_cast<std::size_t>(Effect::kNumPrograms));
        for (VstInt32 i = 0; i < Effect::kNumPrograms; ++i) {
            EXPECT_EQ(names[i].index, i);
            EXPECT_EQ(names[i].value, 0);
            EXPECT_TRUE(names[i].withPointer);
        }
        const std::vector<HostedAudioUnit::Preset> presets = unit.factoryPresets();
        ASSERT_EQ(presets.size(), static_cast<std::size_t>(Effect::kNumPrograms));
        EXPECT_EQ(presets[0].name, "Bass Grimsel");
        EXPECT_EQ(presets[8].name, "Crunchy Bass");
        EXPECT_EQ(presets[9].name, deny ? std::string(255, 'x') : std::string("Anesthesia"));
        unit.close();
    }
}

TEST_F(AUConstruction, OpeningTheEffectIsTheLastStep)
{
    const std::vector<Dispatch> made = construct();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back().opcode, effOpen);
    EXPECT_EQ(std::count_if(made.begin(), made.end(), [](const Dispatch& d) { return d.opcode == effOpen; }), 1);
}

}  // namespace

AudioEffect* spiedCreateEffectInstance(audioMasterCallback audioMaster)
{
    AudioEffect* made = realCreateEffectInstance(audioMaster);
    AEffect* e = made->getAeffect();
    originalDispatcher = e->dispatcher;
    e->dispatcher = recordingDispatcher;
    return made;
}
