#include "plugin/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(ParameterTable, NamesAreTheTwentyHostNamesInIndexOrder)
{
    const char* const expected[kNumParams] = {
        "Gain",            "Boost Enable",    "Bass Level",      "Mids Level",      "Mids Frequency",
        "Treble Level",    "Bright Enable",   "Deep Enable",     "Drive Level",     "Limiter Clipping",
        "EQ Enable",       "EQ Band 1 Level", "EQ Band 2 Level", "EQ Band 3 Level", "EQ Band 4 Level",
        "EQ Band 5 Level", "EQ Band 6 Level", "EQ Band 7 Level", "EQ Output Level", "Cabinet Select",
    };
    for (int i = 0; i < kNumParams; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(parameterName(i), nullptr);
        EXPECT_STREQ(parameterName(i), expected[i]);
        EXPECT_LE(std::strlen(parameterName(i)), 16u) << "must fit the 16-character name field";
        EXPECT_STREQ(parameterLabel(i), "amount");
    }
}

TEST(ParameterTable, IndicesOutsideTheHostParametersHaveNoNameOrLabel)
{
    for (int i : {-1, 20, int(kMasterEnableParam), int(kClipLedParam), 1000}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(isHostParameter(i));
        EXPECT_EQ(parameterName(i), nullptr);
        EXPECT_EQ(parameterLabel(i), nullptr);
    }
}

// Both ends of every parameter's mapping: catches a wrong range, a swapped
// bound or a parameter sent down the wrong kind of mapping.
TEST(ParameterTable, EveryParameterMapsZeroAndOneOntoItsChainRange)
{
    struct Case {
        int index;
        double atZero;
        double atOne;
    };
    const Case cases[] = {
        {kGainParam, 0, 1}, {kBoostParam, 0, 1}, {kBassParam, -15, 15}, {kMidsParam, -12, 12},
        {kMidFreqParam, 40, 4000}, {kTrebleParam, -15, 15}, {kBrightParam, 0, 1}, {kDeepParam, 0, 1},
        {kDriveParam, -25, 15}, {kLimiterParam, 0, 1}, {kEqEnableParam, 0, 1}, {kEqBand1Param, -15, 15},
        {kEqBand2Param, -15, 15}, {kEqBand3Param, -15, 15}, {kEqBand4Param, -15, 15}, {kEqBand5Param, -15, 15},
        {kEqBand6Param, -15, 15}, {kEqBand7Param, -15, 15}, {kEqOutputParam, -12, 12}, {kCabinetSelectParam, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Logarithmic ends come out of pow(10, log10(..)): within the last bits.
        EXPECT_NEAR(toChainValue(c.index, 0.0f), c.atZero, 1e-12 * std::fabs(c.atZero));
        EXPECT_NEAR(toChainValue(c.index, 1.0f), c.atOne, 1e-12 * std::fabs(c.atOne));
    }
}

TEST(ParameterTable, HostValuesMapOntoChainUnits)
{
    struct Case {
        int index;
        float value;
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        // The cabinet selector's thresholds, halves rounding up.
        {kCabinetSelectParam, 0.0f, 2, 0},
        {kCabinetSelectParam, 0.24f, 2, 0},
        {kCabinetSelectParam, 0.25f, 1, 0},
        {kCabinetSelectParam, 0.7499f, 1, 0},
        {kCabinetSelectParam, 0.75f, 0, 0},
        {kCabinetSelectParam, 1.0f, 0, 0},
        // No clamping: these leave the chain's 0..2, and the chain rejects them.
        {kCabinetSelectParam, 1.3f, -1, 0},
        {kCabinetSelectParam, -0.3f, 3, 0},
        {kCabinetSelectParam, kInf, -2, 0},
        {kCabinetSelectParam, -kInf, 4, 0},
        {kCabinetSelectParam, 1e30f, -2, 0},
        // Centres: 400 Hz to within the last bits, -5 dB of drive, 0 dB of mids.
        {kMidFreqParam, 0.5f, 400, 1e-12},
        {kDriveParam, 0.5f, -5, 0},
        {kMidsParam, 0.5f, 0, 0},
        {kBassParam, 0.5f, 0, 0},
        {kBassParam, 0.75f, 7.5, 0},
        // Direct settings are the host value widened, not re-rounded.
        {kGainParam, 0.405f, static_cast<double>(0.405f), 0},
        {kLimiterParam, 0.43f, static_cast<double>(0.43f), 0},
        {kBoostParam, 0.49f, static_cast<double>(0.49f), 0},
        // Outside 0..1 a range extrapolates.
        {kBassParam, 1.5f, 30, 0},
        {kEqOutputParam, -0.5f, -24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        EXPECT_NEAR(toChainValue(c.index, c.value), c.expected, c.tolerance);
    }
}

TEST(ParameterTable, NotANumberReachesTheChainAsNotANumber)
{
    // The chain ignores it; the cabinet selector in particular must not turn
    // it into a valid selection.
    for (int i : {kGainParam, kBassParam, kMidFreqParam, kDriveParam, kCabinetSelectParam})
        EXPECT_TRUE(std::isnan(toChainValue(i, std::numeric_limits<float>::quiet_NaN()))) << i;
}

TEST(ParameterTable, IndicesOutsideTheHostParametersPassTheValueThrough)
{
    EXPECT_EQ(toChainValue(kNumParams, 0.3f), static_cast<double>(0.3f));
    EXPECT_EQ(toChainValue(-1, 0.7f), static_cast<double>(0.7f));
}

TEST(ParameterTable, DisplayShowsWordsForSwitchesAndCabinets)
{
    struct Case {
        int index;
        double chainValue;
        const char* word;
    };
    const Case cases[] = {
        {kBoostParam, 0.0, "disabled"}, {kBoostParam, 1.0, "enabled"}, {kBrightParam, 0.49, "disabled"},
        {kBrightParam, 0.5, "enabled"}, {kDeepParam, 0.0, "disabled"}, {kDeepParam, 1.0, "enabled"},
        {kEqEnableParam, 0.0, "disabled"}, {kEqEnableParam, 1.0, "enabled"},
        // The master enable is no host parameter but still reads as a switch.
        {kMasterEnableParam, 0.0, "disabled"}, {kMasterEnableParam, 1.0, "enabled"},
        {kCabinetSelectParam, 0.0, "4x10"}, {kCabinetSelectParam, 1.0, "1x15"}, {kCabinetSelectParam, 2.0, "D.I."},
        {kCabinetSelectParam, -1.0, "D.I."}, {kCabinetSelectParam, 0.5, "D.I."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " x " << c.chainValue);
        const ParameterDisplay d = parameterDisplay(c.index, c.chainValue);
        ASSERT_NE(d.word, nullptr);
        EXPECT_STREQ(d.word, c.word);
        EXPECT_LE(std::strlen(d.word), 8u) << "hosts take at most 8 characters";
    }
}

TEST(ParameterTable, DisplayShowsNumbersForPercentDecibelAndHertzSettings)
{
    struct Case {
        int index;
        double chainValue;
        float number;
    };
    const double gain = static_cast<double>(0.405f);
    const Case cases[] = {
        // 100 times the stored float, formed in double and then narrowed.
        {kGainParam, gain, static_cast<float>(100.0 * gain)},
        {kLimiterParam, 0.43, 43.0f},
        {kLimiterParam, 1.0, 100.0f},
        // Decibels and hertz as stored, drive included: -5 dB reads -5, not -500.
        {kDriveParam, -5.0, -5.0f},
        {kDriveParam, 15.0, 15.0f},
        {kBassParam, -15.0, -15.0f},
        {kMidFreqParam, 400.0, 400.0f},
        {kEqOutputParam, 12.0, 12.0f},
        // The chain answers 0 for an index it does not know, the clip
        // indicator for 22; both show as plain numbers.
        {20, 0.0, 0.0f},
        {kClipLedParam, 1.0, 1.0f},
        {-1, 0.0, 0.0f},
        {1000, 0.0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " x " << c.chainValue);
        const ParameterDisplay d = parameterDisplay(c.index, c.chainValue);
        EXPECT_EQ(d.word, nullptr);
        EXPECT_EQ(d.number, c.number);
    }
    // And the gain shows 40.5 to float precision.
    EXPECT_NEAR(parameterDisplay(kGainParam, gain).number, 40.5f, 1e-5f);
}

TEST(ParameterTable, TypedTextIsReadAsOneNumberLimitedToZeroToOne)
{
    struct Case {
        int index;
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {kBassParam, "0.75", 0.75f}, {kBassParam, "7", 1.0f}, {kBassParam, "abc", 0.0f}, {kBassParam, "", 0.0f},
        {kBassParam, "-3", 0.0f}, {kBassParam, " 0.25dB", 0.25f}, {kBassParam, "1e-1", 0.1f}, {kGainParam, "0", 0.0f},
        {kCabinetSelectParam, "1", 1.0f}, {kBassParam, "inf", 1.0f},
        // A typed "nan" would otherwise slip past both limits into the program.
        {kBassParam, "nan", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " text \"" << c.text << "\"");
        float value = -42.0f;
        EXPECT_TRUE(parseParameterText(c.index, c.text, value));
        EXPECT_EQ(value, c.expected);
    }
}

TEST(ParameterTable, TypedTextIsRefusedForOtherIndicesAndNullText)
{
    struct Case {
        int index;
        const char* text;
    };
    const Case cases[] = {{20, "0.5"}, {-1, "0.5"}, {22, "1"}, {2, nullptr}, {20, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        float value = -42.0f;
        EXPECT_FALSE(parseParameterText(c.index, c.text, value));
        EXPECT_EQ(value, -42.0f) << "a refused text leaves the value alone";
    }
}

} // namespace
