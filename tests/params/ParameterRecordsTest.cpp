#include "plugin/EffectProgram.h"
#include "plugin/Parameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Reads a fixed field through its getter into a buffer pre-filled with '#',
// so that both the written width and anything written past it show.
template <class Record, int Width>
std::string readField(const Record& r, void (Record::*getter)(char*) const)
{
    char buffer[Width + 8];
    std::memset(buffer, '#', sizeof buffer);
    (r.*getter)(buffer);
    return std::string(buffer, sizeof buffer);
}

std::string field(const std::string& text, int width, int slack = 8)
{
    std::string s = text.substr(0, width);
    s.resize(width + 1, '\0');
    return s + std::string(slack - 1, '#');
}

TEST(ParameterRecords, NewRecordsHoldTheirDefaults)
{
    Parameter p;
    EXPECT_EQ(p.getValue(), 0.0f);
    EXPECT_EQ((readField<Parameter, 16>(p, &Parameter::getName)), field("Default ", 16));
    EXPECT_EQ((readField<Parameter, 8>(p, &Parameter::getLabel)), field("Default ", 8));

    EffectProgram prog;
    EXPECT_EQ((readField<EffectProgram, 24>(prog, &EffectProgram::getName)), field("Default Program", 24));
    for (int i = 0; i < EffectProgram::kValueCount; ++i)
        EXPECT_EQ(prog.getValue(i), 0.5f) << i;
}

// Each field: a short text is zero-padded (nothing of a longer earlier text
// survives), a full-width text fills it with no terminator of its own, and a
// longer one is cut; the getter always writes the width plus a terminator.
TEST(ParameterRecords, FixedFieldsAreZeroPaddedCutAndTerminated)
{
    const std::string texts[] = {
        "amount", "Limiter Clipping", "Default Program", "Growl n' Snarl",
        "A program name of thirty chars", "", "exactly twenty-four char",
    };
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        Parameter p;
        p.setName("XXXXXXXXXXXXXXXXXXXXXXXX");
        p.setName(t.c_str());
        EXPECT_EQ((readField<Parameter, 16>(p, &Parameter::getName)), field(t, 16));
        p.setLabel("XXXXXXXXXXXX");
        p.setLabel(t.c_str());
        EXPECT_EQ((readField<Parameter, 8>(p, &Parameter::getLabel)), field(t, 8));

        EffectProgram prog;
        prog.setName("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
        prog.setName(t.c_str());
        EXPECT_EQ((readField<EffectProgram, 24>(prog, &EffectProgram::getName)), field(t, 24));
    }
}

TEST(ParameterRecords, ThirtyCharacterProgramNameKeepsItsFirstTwentyFour)
{
    EffectProgram prog;
    prog.setName("Twelve chars" "Twelve chars" "SixSix");
    char text[25];
    prog.getName(text);
    EXPECT_STREQ(text, "Twelve charsTwelve chars");
}

TEST(ParameterRecords, NullNamesChangeNothing)
{
    Parameter p;
    p.setName(nullptr);
    p.setLabel(nullptr);
    EffectProgram prog;
    prog.setName(nullptr);
    char text[25];
    p.getName(text);
    EXPECT_STREQ(text, "Default ");
    p.getLabel(text);
    EXPECT_STREQ(text, "Default ");
    prog.getName(text);
    EXPECT_STREQ(text, "Default Program");
}

TEST(ParameterRecords, ProgramValuesOutsideTheTwentyAreNotStored)
{
    EffectProgram prog;
    prog.setValue(3, 0.9f);
    prog.setValue(-1, 0.1f);
    prog.setValue(20, 0.1f);
    EXPECT_EQ(prog.getValue(3), 0.9f);
    EXPECT_EQ(prog.getValue(-1), 0.0f);
    EXPECT_EQ(prog.getValue(20), 0.0f);
    for (int i = 0; i < EffectProgram::kValueCount; ++i) {
        if (i != 3) {
            EXPECT_EQ(prog.getValue(i), 0.5f) << i;
        }
    }
}

} // namespace
