/*
 * Tests parameters and programs through the bundle's record and dispatcher. A setting shows up in
 * two places: the value stored in the current program, which get() reads, and the setting the
 * chain holds, which display() reads as text. Many tests compare the two, because they can differ
 * when the chain refuses a value or a typed value has not reached it yet. Text buffers are filled
 * with a marker first, so that both missing and overlong writes can be seen.
 */
#include "LoadedBundle.h"

#include "plugin/Effect.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Parameters, their texts and the programs, driven through the built bundle's
// dispatcher and entries as a host drives them.
namespace {

// Program 0, "Bass Grimsel", as the nearest floats of its written decimals.
const float kProgram0[kNumParams] = {0.405f,  0.0f,    0.785f,  0.815f,  0.55f,   0.84f,   1.0f,
                             1.0f,    0.74f,   0.43f,   1.0f,    0.8194f, 0.8194f, 0.5417f,
                             0.375f,  0.4167f, 0.6806f, 0.7083f, 0.4167f, 1.0f};

class Parameters : public OpenedBundle {
protected:
    // Parameter values go through the function pointers in the record, while programs and texts go
    // through the dispatcher.
    void set(VstInt32 index, float value) { effect->setParameter(effect, index, value); }
    float get(VstInt32 index) { return effect->getParameter(effect, index); }
    void program(VstIntPtr p) { dispatch(effect, effSetProgram, 0, p); }
    VstIntPtr currentProgram() { return dispatch(effect, effGetProgram); }

    // A text opcode's answer read from a buffer pre-filled with '#'.
    std::string text(VstInt32 opcode, VstInt32 index, VstIntPtr value = 0)
    {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        // Ends the buffer in any case: an opcode that writes nothing comes back as 63 marker
        // characters, and the string is not read past the array.
        buffer[sizeof buffer - 1] = '\0';
        dispatch(effect, opcode, index, value, buffer);
        return buffer;
    }
    std::string display(VstInt32 index) { return text(effGetParamDisplay, index); }
    bool typeIn(VstInt32 index, const char* typed)
    {
        // The cast only satisfies the dispatcher's pointer type. A null text is passed on as null,
        // which one test uses.
        return dispatch(effect, effString2Parameter, index, 0, const_cast<char*>(typed)) != 0;
    }
};

TEST_F(Parameters, ConstructionAppliesProgramZero)
{
    EXPECT_EQ(currentProgram(), 0);
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(get(i), kProgram0[i]) << i;
    EXPECT_EQ(text(effGetProgramName, 0), "Bass Grimsel");
    // Its settings as the chain shows them back.
    EXPECT_EQ(display(kGainParam), "40.50");
    EXPECT_EQ(display(kBoostParam), "disabled");
    // The stored 0.43 at index 9 is shown as a percentage, just as the gain's 0.405 is shown as
    // 40.50.
    EXPECT_EQ(display(kLimiterParam), "43.00");
    EXPECT_EQ(display(kCabinetSelectParam), "4x10");
}

TEST_F(Parameters, NamesAndLabelsFillTheirFieldsAndATerminator)
{
    // "Limiter Clipping" is all 16 characters: the terminator comes after them
    // and nothing beyond it is written.
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    dispatch(effect, effGetParamName, 9, 0, buffer);
    // Counts 16 letters, the terminator and one untouched marker, 18 bytes in all.
    EXPECT_EQ(std::string(buffer, 18), std::string("Limiter Clipping") + '\0' + '#');

    std::memset(buffer, '#', sizeof buffer);
    dispatch(effect, effGetParamLabel, 5, 0, buffer);
    // The label field is 8 bytes plus a terminator: six letters, three zeros, then the marker. The
    // length is given explicitly because the string would otherwise end at its first zero.
    EXPECT_EQ(std::string(buffer, 10), std::string("amount\0\0\0#", 10));

    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(text(effGetParamLabel, i), "amount") << i;
    EXPECT_EQ(text(effGetParamName, kGainParam), "Gain");
    EXPECT_EQ(text(effGetParamName, kCabinetSelectParam), "Cabinet Select");
}

TEST_F(Parameters, TextsOfIndicesOutsideTheHostParameters)
{
    // What text() returns if the opcode writes nothing at all.
    const std::string untouched(63, '#');
    // The values -1 and 20 lie just outside the 20 host parameters; the other two are indices the
    // plug-in knows but does not offer to hosts by name.
    for (VstInt32 i : {-1, 20, int(kMasterEnableParam), int(kClipLedParam)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(effGetParamName, i), untouched);
        EXPECT_EQ(text(effGetParamLabel, i), untouched);
    }
    // Display texts come from the chain, which knows the master enable and the
    // clip indicator and answers 0 for the rest.
    EXPECT_EQ(display(kMasterEnableParam), "enabled");
    EXPECT_EQ(display(kClipLedParam), "0.00");
    EXPECT_EQ(display(20), "0.00");
    EXPECT_EQ(display(-1), "0.00");
}

TEST_F(Parameters, DisplayFollowsTheMappedSetting)
{
    struct Case {
        VstInt32 index;
        float value;
        const char* shown;
    };
    // The cabinet changes at 0.25 and 0.75, and switches turn on at exactly 0.5. The mids
    // frequency runs on a logarithmic scale, 40 × 100^value, so 0.5 gives 40 × 10 = 400. Drive is
    // in the middle of its range at -5 and at its lowest at -25.
    const Case cases[] = {
        {kCabinetSelectParam, 0.24f, "D.I."}, {kCabinetSelectParam, 0.25f, "1x15"},
        {kCabinetSelectParam, 0.75f, "4x10"}, {kCabinetSelectParam, 0.5f, "1x15"},
        {kCabinetSelectParam, 0.0f, "D.I."}, {kCabinetSelectParam, 1.0f, "4x10"}, {kMidFreqParam, 0.5f, "400.00"},
        {kMidFreqParam, 0.0f, "40.00"}, {kMidFreqParam, 1.0f, "4000.00"}, {kDriveParam, 0.5f, "-5.00"},
        {kDriveParam, 0.0f, "-25.00"}, {kMidsParam, 0.5f, "0.00"}, {kBassParam, 1.0f, "15.00"},
        {kEqOutputParam, 0.0f, "-12.00"}, {kGainParam, 0.405f, "40.50"}, {kGainParam, 1.0f, "100.00"},
        {kLimiterParam, 0.0f, "0.00"}, {kBoostParam, 0.49f, "disabled"}, {kBoostParam, 0.5f, "enabled"},
        {kBrightParam, 0.49f, "disabled"}, {kDeepParam, 0.5f, "enabled"}, {kEqEnableParam, 0.0f, "disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        set(c.index, c.value);
        // The stored value is returned as sent, not rounded to the cabinet or switch position it
        // selects.
        EXPECT_EQ(get(c.index), c.value);
        EXPECT_EQ(display(c.index), c.shown);
    }
}

TEST_F(Parameters, ValuesAreStoredAsSentEvenWhenTheChainRefusesThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    set(kGainParam, 1.5f);
    // The store keeps the value as it came, outside 0 to 1 or not, while the chain goes on with
    // its last valid setting.
    EXPECT_EQ(get(kGainParam), 1.5f);
    set(kCabinetSelectParam, 7.0f);
    EXPECT_EQ(get(kCabinetSelectParam), 7.0f);
    set(kMidFreqParam, nan);
    // NaN is unequal even to itself, so an ordinary comparison could not confirm it.
    EXPECT_TRUE(std::isnan(get(kMidFreqParam)));
    // The chain kept the settings it had: program 0's gain, cabinet and mids frequency.
    EXPECT_EQ(display(kGainParam), "40.50");
    EXPECT_EQ(display(kCabinetSelectParam), "4x10");
    // Program 0 stores 0.55 here, and 40 × 100^0.55 is 503.57.
    EXPECT_EQ(display(kMidFreqParam), "503.57");
}

TEST_F(Parameters, IndicesOutsideTheHostParametersStoreNothing)
{
    for (VstInt32 i : {-1, 20, int(kMasterEnableParam), int(kClipLedParam), 1000})
        set(i, 0.77f);
    // A write to a neighbouring index, or one past the end of the values, would show up as a
    // changed parameter.
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(get(i), kProgram0[i]) << i;
    for (VstInt32 i : {-1, 20, int(kMasterEnableParam), 1000})
        EXPECT_EQ(get(i), 0.0f) << i;
    // Checked apart from the loop above because this index reports a state of the chain, not a
    // constant 0.
    EXPECT_EQ(get(kClipLedParam), 0.0f) << "no clip before any audio";
    EXPECT_EQ(display(kMasterEnableParam), "enabled") << "the master enable is not the host's to switch";
}

TEST_F(Parameters, TypedValuesAreStoredButNotYetSentToTheChain)
{
    struct Case {
        VstInt32 index;
        const char* typed;
        float stored;
    };
    // Typed numbers are limited to 0 to 1: 7 becomes 1 and -2 becomes 0. Text that is no number
    // counts as 0 and is still accepted. The order matters, because "abc" is the last entry for
    // the bass and its 0 is what the end of the test expects.
    const Case cases[] = {
        {kBassParam, "0.75", 0.75f}, {kBassParam, "7", 1.0f}, {kBassParam, "abc", 0.0f}, {kTrebleParam, "-2", 0.0f},
        {kCabinetSelectParam, "0.3", 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Read anew for each case, before typing, so that the later comparison shows whether the
        // chain was touched.
        const std::string before = display(c.index);
        EXPECT_TRUE(typeIn(c.index, c.typed));
        EXPECT_EQ(get(c.index), c.stored);
        EXPECT_EQ(display(c.index), before) << "the chain still holds the earlier setting";
    }
    // The typed value went into the current program: a program change applies it.
    program(1);
    // Coming back to program 0 sends its stored values, the typed ones included, to the chain.
    program(0);
    EXPECT_EQ(get(kBassParam), 0.0f);
    EXPECT_EQ(display(kBassParam), "-15.00");
    EXPECT_EQ(get(kCabinetSelectParam), 0.3f);
    // The typed 0.3 lies between 0.25 and 0.75, which selects the middle cabinet.
    EXPECT_EQ(display(kCabinetSelectParam), "1x15");
}

TEST_F(Parameters, TypedValuesAreRefusedOutsideTheHostParametersAndWithoutText)
{
    EXPECT_FALSE(typeIn(20, "0.5"));
    EXPECT_FALSE(typeIn(-1, "0.5"));
    EXPECT_FALSE(typeIn(kClipLedParam, "1"));
    EXPECT_FALSE(typeIn(kBassParam, nullptr));
    // None of the refused calls, the one with null text included, may have altered the stored
    // value.
    EXPECT_EQ(get(kBassParam), kProgram0[kBassParam]);
}

TEST_F(Parameters, EditsStayWithTheirProgramAcrossSwitches)
{
    program(3);
    EXPECT_EQ(currentProgram(), 3);
    // The value program 3 comes with, read before the edit so that the 0.9 seen later can only be
    // the edit.
    EXPECT_EQ(get(kGainParam), 0.35f);
    set(kGainParam, 0.9f);
    program(5);
    EXPECT_EQ(get(kGainParam), 0.51f) << "program 5 keeps its own value";
    program(3);
    EXPECT_EQ(get(kGainParam), 0.9f);
    // The chain must receive the edited value on the way back too, not just the store.
    EXPECT_EQ(display(kGainParam), "90.00");
    // Switching alone changes no program.
    program(0);
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(get(i), kProgram0[i]) << i;
}

TEST_F(Parameters, ProgramNumbersOutsideTheTenChangeNothing)
{
    // Starts from a program other than 0, so that a fall back to the first one would be noticed.
    program(4);
    Effect* fx = static_cast<Effect*>(static_cast<AudioEffect*>(effect->object));
    // Through the dispatcher (which passes on 0..9 only, judged as the whole
    // pointer-sized value) and the way an adapter calls the virtual operation
    // directly.
    std::vector<std::uint64_t> outside = {10, std::uint64_t(-1)};
    // Cut to 32 bits, these would become 3, 3 and 0, all valid program numbers, so they catch a
    // range check made after narrowing. They do not fit a 32-bit pointer and are left out there.
    if (sizeof(VstIntPtr) == 8)
        outside.insert(outside.end(), {0xffffffff00000003ull, 0x100000003ull, 0x8000000000000000ull});
    for (std::uint64_t value : outside)
        program(static_cast<VstIntPtr>(value));
    // These calls bypass the dispatcher's range check, so setProgram has to refuse the numbers
    // itself.
    fx->setProgram(10);
    fx->setProgram(-1);
    EXPECT_EQ(currentProgram(), 4);
    EXPECT_EQ(get(kGainParam), 0.27f);
    EXPECT_EQ(text(effGetProgramName, 0), "Slap It");
}

TEST_F(Parameters, ProgramNamesByIndex)
{
    const char* const names[10] = {
        "Bass Grimsel", "Deep Tube D.I.", "Warm Limiter", "Classic Bass Rig", "Slap It",
        "Rehearsal Amp", "Pillow Soft", "Growl n' Snarl", "Crunchy Bass", "Anesthesia",
    };
    for (int p = 0; p < 10; ++p) {
        char buffer[32];
        std::memset(buffer, '#', sizeof buffer);
        // The program is chosen by the index; the value 7 must make no difference to the name
        // returned.
        EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, p, 7, buffer), 1);
        EXPECT_STREQ(buffer, names[p]);
    }
    const std::string untouched(63, '#');
    for (VstInt32 p : {10, -1, 1000}) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        buffer[63] = '\0';
        EXPECT_EQ(dispatch(effect, effGetProgramNameIndexed, p, 0, buffer), 0) << p;
        // A refused index answers 0 and must leave the buffer as it was, without even a
        // terminator.
        EXPECT_EQ(std::string(buffer), untouched);
    }
}

TEST_F(Parameters, LongProgramNamesAreCutToTwentyFour)
{
    program(6);
    char longName[] = "Pillow Soft, but softer still";  // 29 characters
    dispatch(effect, effSetProgramName, 0, 0, longName);
    char buffer[40];
    std::memset(buffer, '#', sizeof buffer);
    dispatch(effect, effGetProgramName, 0, 0, buffer);
    // The first 24 characters include the space after "softer". The terminator follows as byte 25,
    // and byte 26 still holds the marker.
    EXPECT_EQ(std::string(buffer, 26), std::string("Pillow Soft, but softer ") + '\0' + '#');
    EXPECT_EQ(text(effGetProgramNameIndexed, 6), "Pillow Soft, but softer ");
    // The name before it in the list must be untouched by the long one.
    EXPECT_EQ(text(effGetProgramNameIndexed, 5), "Rehearsal Amp");

    char shortName[] = "Soft";
    dispatch(effect, effSetProgramName, 0, 0, shortName);
    // The shorter name replaces the longer one completely, with nothing of the old text left
    // behind it.
    EXPECT_EQ(text(effGetProgramName, 0), "Soft");
}

} // namespace
