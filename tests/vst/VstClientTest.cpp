#include "tests/vst/StandInEffect.h"

#include "platform/vst/VstClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// standIn is declared before client because the client is built on its address; members are
// destroyed in reverse, so the client also goes first.
class VstClientTest : public ::testing::Test {
protected:
    StandInEffect standIn;
    VstClient client{&standIn.effect};
};

// Each typed call sends its opcode with the index, value, opt and text where
// the published interface puts them.
TEST_F(VstClientTest, EachCallSendsItsOpcodeAndArguments)
{
    // One row of the table: the call to make and the dispatcher arguments it has to produce. A
    // null text means that the pointer is not checked, while an empty string still demands a
    // pointer.
    struct Case {
        const char* name;
        std::function<void(VstClient&)> call;
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
        const char* text;  // the text sent, for calls that send one
    };
    // The number travels in a different argument from call to call: the sample rate goes in opt,
    // the block size in value and a parameter number in index. resume and suspend share one opcode
    // and differ only in value, 1 against 0.
    const Case cases[] = {
        {"open", [](VstClient& c) { c.open(); }, effOpen, 0, 0, 0.0f, nullptr},
        {"setSampleRate", [](VstClient& c) { c.setSampleRate(96000.0f); }, effSetSampleRate, 0, 0, 96000.0f, nullptr},
        {"setBlockSize", [](VstClient& c) { c.setBlockSize(256); }, effSetBlockSize, 0, 256, 0.0f, nullptr},
        {"resume", [](VstClient& c) { c.resume(); }, effMainsChanged, 0, 1, 0.0f, nullptr},
        {"suspend", [](VstClient& c) { c.suspend(); }, effMainsChanged, 0, 0, 0.0f, nullptr},
        {"parameterName", [](VstClient& c) { c.parameterName(2); }, effGetParamName, 2, 0, 0.0f, nullptr},
        {"parameterLabel", [](VstClient& c) { c.parameterLabel(1); }, effGetParamLabel, 1, 0, 0.0f, nullptr},
        {"parameterDisplay", [](VstClient& c) { c.parameterDisplay(2); }, effGetParamDisplay, 2, 0, 0.0f, nullptr},
        {"string2parameter", [](VstClient& c) { c.string2parameter(2, "0.75"); }, effString2Parameter, 2, 0, 0.0f,
         "0.75"},
        {"canBeAutomated", [](VstClient& c) { c.canBeAutomated(5); }, effCanBeAutomated, 5, 0, 0.0f, nullptr},
        {"setProgram", [](VstClient& c) { c.setProgram(3); }, effSetProgram, 0, 3, 0.0f, nullptr},
        {"getProgram", [](VstClient& c) { c.getProgram(); }, effGetProgram, 0, 0, 0.0f, nullptr},
        {"programName", [](VstClient& c) { c.programName(); }, effGetProgramName, 0, 0, 0.0f, nullptr},
        {"programName(2)", [](VstClient& c) { c.programName(2); }, effGetProgramNameIndexed, 2, 0, 0.0f, nullptr},
        {"setProgramName", [](VstClient& c) { c.setProgramName("Mine"); }, effSetProgramName, 0, 0, 0.0f, "Mine"},
        {"effectName", [](VstClient& c) { c.effectName(); }, effGetEffectName, 0, 0, 0.0f, nullptr},
        {"vendorString", [](VstClient& c) { c.vendorString(); }, effGetVendorString, 0, 0, 0.0f, nullptr},
        {"productString", [](VstClient& c) { c.productString(); }, effGetProductString, 0, 0, 0.0f, nullptr},
        {"vendorVersion", [](VstClient& c) { c.vendorVersion(); }, effGetVendorVersion, 0, 0, 0.0f, nullptr},
        {"vstVersion", [](VstClient& c) { c.vstVersion(); }, effGetVstVersion, 0, 0, 0.0f, nullptr},
        {"category", [](VstClient& c) { c.category(); }, effGetPlugCategory, 0, 0, 0.0f, nullptr},
        {"canDo", [](VstClient& c) { c.canDo("bypass"); }, effCanDo, 0, 0, 0.0f, "bypass"},
        {"empty canDo", [](VstClient& c) { c.canDo(""); }, effCanDo, 0, 0, 0.0f, ""},
        {"setBypass(true)", [](VstClient& c) { c.setBypass(true); }, effSetBypass, 0, 1, 0.0f, nullptr},
        {"setBypass(false)", [](VstClient& c) { c.setBypass(false); }, effSetBypass, 0, 0, 0.0f, nullptr},
        {"openEditor", [](VstClient& c) { c.openEditor(nullptr); }, effEditOpen, 0, 0, 0.0f, nullptr},
        {"idleEditor", [](VstClient& c) { c.idleEditor(); }, effEditIdle, 0, 0, 0.0f, nullptr},
        {"closeEditor", [](VstClient& c) { c.closeEditor(); }, effEditClose, 0, 0, 0.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing makes the count below belong to this row alone.
        standIn.seen.clear();
        c.call(client);
        ASSERT_EQ(standIn.seen.size(), 1u);
        const StandInEffect::Seen& s = standIn.seen[0];
        EXPECT_EQ(s.opcode, c.opcode);
        EXPECT_EQ(s.index, c.index);
        EXPECT_EQ(s.value, c.value);
        // Exact comparison is right for these floats, as they are passed on without arithmetic.
        EXPECT_EQ(s.opt, c.opt);
        if (c.text) {
            // The record holds an empty text for a null pointer as well, so only this check tells
            // canDo("") from a call that sent no text.
            ASSERT_NE(s.ptr, nullptr);
            EXPECT_EQ(s.text, c.text);
        }
    }
}

TEST_F(VstClientTest, TextsComeBackFromTheEffect)
{
    const std::function<std::string(VstClient&)> getters[] = {
        [](VstClient& c) { return c.parameterName(1); },  [](VstClient& c) { return c.parameterLabel(1); },
        [](VstClient& c) { return c.parameterDisplay(1); }, [](VstClient& c) { return c.effectName(); },
        [](VstClient& c) { return c.vendorString(); },     [](VstClient& c) { return c.productString(); },
    };
    standIn.reply = "Mid Freq";
    for (const auto& get : getters)
        EXPECT_EQ(get(client), "Mid Freq");
    EXPECT_EQ(client.programName(), "program 0");
}

TEST_F(VstClientTest, AnswersReachTheCallerAsTheirTypes)
{
    standIn.answer = 1;
    EXPECT_TRUE(client.setBypass(true));
    EXPECT_TRUE(client.string2parameter(0, "1"));
    EXPECT_TRUE(client.canBeAutomated(0));
    standIn.answer = 0;
    EXPECT_FALSE(client.setBypass(true));
    EXPECT_FALSE(client.string2parameter(0, "1"));
    standIn.answer = 2400;
    EXPECT_EQ(client.vstVersion(), 2400);
    // A negative answer has to survive as a number; turned into a bool it would read as yes.
    standIn.answer = -1;
    EXPECT_EQ(client.canDo("receiveVstMidiEvent"), -1);
}

TEST_F(VstClientTest, ProgramNamesByIndexAndWithoutIndexedNames)
{
    EXPECT_EQ(client.programName(2), "indexed 2");
    EXPECT_EQ(standIn.program, 0) << "an indexed name is read without switching";

    // Without indexed names: switched to the program, read, switched back.
    standIn.indexedNames = false;
    // Starting from 1 rather than 0 lets the check below tell a restored program from one merely
    // reset.
    standIn.program = 1;
    standIn.seen.clear();
    // The indexed request returns 0, so the client notes program 1, sets 3, reads "program 3" and
    // sets 1 again.
    EXPECT_EQ(client.programName(3), "program 3");
    EXPECT_EQ(standIn.program, 1);
    const VstInt32 order[] = {effGetProgramNameIndexed, effGetProgram, effSetProgram, effGetProgramName,
                              effSetProgram};
    ASSERT_EQ(standIn.seen.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(standIn.seen[i].opcode, order[i]) << i;
    // Entries 2 and 4 are the two switches: to the wanted program, then back to the one noted
    // before.
    EXPECT_EQ(standIn.seen[2].value, 3);
    EXPECT_EQ(standIn.seen[4].value, 1);
}

TEST_F(VstClientTest, EditorRectangleIsCopiedOnlyWhenGiven)
{
    // The fields run top, left, bottom, right, so right starts as 4. The distinct values would
    // show a write made in spite of the refusal.
    ERect rect{1, 2, 3, 4};
    standIn.answer = 0;
    EXPECT_FALSE(client.editorRect(rect));
    EXPECT_EQ(rect.right, 4) << "left as it was";
    standIn.answer = 1;
    ASSERT_TRUE(client.editorRect(rect));
    EXPECT_EQ(rect.bottom, 182);
    EXPECT_EQ(rect.right, 517);

    // Only the address matters: it plays the parent window and has to arrive as ptr unchanged.
    int window = 0;
    client.openEditor(&window);
    EXPECT_EQ(standIn.seen.back().ptr, &window);
}

TEST_F(VstClientTest, EntriesOtherThanTheDispatcher)
{
    client.setParameter(1, 0.25f);
    EXPECT_EQ(standIn.parameters[1], 0.25f);
    EXPECT_EQ(client.getParameter(1), 0.25f);
    client.processReplacing(nullptr, nullptr, 64);
    EXPECT_EQ(standIn.processed, 64);
    // These three have function pointers of their own in AEffect, so the dispatcher must have seen
    // nothing.
    EXPECT_TRUE(standIn.seen.empty());
}

TEST_F(VstClientTest, EmptyEntriesAndAClosedEffectAreSkipped)
{
    standIn.effect.setParameter = nullptr;
    standIn.effect.getParameter = nullptr;
    standIn.effect.processReplacing = nullptr;
    // Set directly, as the entry is gone. 0.5 differs both from the 0.75 sent next and from the 0
    // that a missing getter yields.
    standIn.parameters[0] = 0.5f;
    client.setParameter(0, 0.75f);
    EXPECT_EQ(standIn.parameters[0], 0.5f);
    EXPECT_EQ(client.getParameter(0), 0.0f);
    client.processReplacing(nullptr, nullptr, 64);
    EXPECT_EQ(standIn.processed, -1);

    client.close();
    EXPECT_EQ(standIn.seen.back().opcode, effClose);
    EXPECT_FALSE(client);
    // Nothing reaches the effect after its close.
    standIn.seen.clear();
    EXPECT_EQ(client.dispatch(effGetVstVersion), 0);
    EXPECT_EQ(client.effectName(), "");
    client.processReplacing(nullptr, nullptr, 8);
    EXPECT_TRUE(standIn.seen.empty());
}

}  // namespace
