/*
 * Loads the built-in programs and compares them with names, values and cabinet choices spelled out
 * in the tests. Each test fills its own Loaded, so none depends on another or on their order.
 * Single cells are compared exactly, while the range and switch checks sweep the whole table.
 */
#include "plugin/FactoryPrograms.h"
#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The array's programs are constructed before the constructor body runs, so loading overwrites
// finished default records.
struct Loaded {
    EffectProgram programs[kFactoryProgramCount];
    Loaded() { loadFactoryPrograms(programs); }
};

std::string nameOf(const EffectProgram& p)
{
    // The extra byte takes the terminator, which getName writes even after a name of full width.
    char text[EffectProgram::kNameSize + 1];
    p.getName(text);
    return text;
}

TEST(FactoryPrograms, NamesInProgramOrder)
{
    const char* const expected[kFactoryProgramCount] = {
        "Bass Grimsel", "Deep Tube D.I.", "Warm Limiter", "Classic Bass Rig", "Slap It",
        "Rehearsal Amp", "Pillow Soft", "Growl n' Snarl", "Crunchy Bass", "Anesthesia",
    };
    Loaded l;
    for (int p = 0; p < kFactoryProgramCount; ++p)
        EXPECT_EQ(nameOf(l.programs[p]), expected[p]) << p;
}

// One cell from each program at a different index, stored as the nearest float
// of the written decimal: catches a shifted row or column.
TEST(FactoryPrograms, ValuesAreTheNearestFloatsOfTheWrittenDecimals)
{
    struct Cell {
        int program;
        int index;
        float value;
    };
    const Cell cells[] = {
        {0, kGainParam, 0.405f}, {1, kEqBand3Param, 0.4861f}, {2, kLimiterParam, 0.085f}, {3, kEqEnableParam, 0.0f},
        {4, kEqBand4Param, 0.2222f}, {5, kEqBand1Param, 0.0833f}, {6, kEqBand7Param, 0.0139f}, {7, kBoostParam, 1.0f},
        {8, kEqOutputParam, 0.1528f}, {9, kEqOutputParam, 0.2639f}, {0, kCabinetSelectParam, 1.0f},
        {3, kEqBand6Param, 0.4306f}, {6, kBassParam, 1.0f}, {7, kMidsParam, 1.0f}, {5, kDeepParam, 0.0f},
    };
    Loaded l;
    for (const Cell& c : cells)
        EXPECT_EQ(l.programs[c.program].getValue(c.index), c.value)
            << "program " << c.program << " index " << c.index;
}

TEST(FactoryPrograms, EveryValueIsAHostValueAndEverySwitchIsOnOrOff)
{
    Loaded l;
    for (int p = 0; p < kFactoryProgramCount; ++p) {
        for (int i = 0; i < EffectProgram::kValueCount; ++i) {
            const float v = l.programs[p].getValue(i);
            EXPECT_GE(v, 0.0f) << p << "/" << i;
            EXPECT_LE(v, 1.0f) << p << "/" << i;
            // Program values and table rows share one index. A switch stored as 0.49 would pass
            // the range check above but fail here.
            if (kParameterTable[i].display == DisplayKind::Switch) {
                EXPECT_TRUE(v == 0.0f || v == 1.0f) << p << "/" << i;
            }
        }
    }
}

TEST(FactoryPrograms, CabinetOfEachProgram)
{
    // 0 is the 4x10, 1 the 1x15, 2 no cabinet.
    const double expected[kFactoryProgramCount] = {0, 2, 2, 1, 2, 1, 2, 1, 0, 1};
    Loaded l;
    for (int p = 0; p < kFactoryProgramCount; ++p)
        EXPECT_EQ(toChainValue(kCabinetSelectParam, l.programs[p].getValue(kCabinetSelectParam)), expected[p]) << p;
}

} // namespace
