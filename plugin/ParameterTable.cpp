/*
 * Turns host values into chain settings, chain settings into display text, and typed text into
 * host values, all driven by one table row per parameter. The first two run in opposite directions
 * around the chain: toChainValue feeds it, and parameterDisplay describes what it holds. Typed
 * text goes back to the host's 0..1 scale, not to the units on display.
 */
#include "plugin/ParameterTable.h"

#include "dsp/ParameterMapping.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr ChainMapping kDirect = ChainMapping::Direct;
constexpr ChainMapping kLinear = ChainMapping::Linear;
constexpr DisplayKind kPercent = DisplayKind::Percent;
constexpr DisplayKind kSwitch = DisplayKind::Switch;
constexpr DisplayKind kNumber = DisplayKind::Number;

} // namespace

// A row's position is its parameter index, so moving a row gives its name and mapping to another
// parameter. The bounds are read only for Linear and Logarithmic rows; the 0 and 1 of a Direct row
// limit nothing. "Limiter Clipping" is exactly 16 characters and fills the name field.
const ParameterInfo kParameterTable[kNumParams] = {
    {"Gain", kDirect, 0.0, 1.0, kPercent},
    {"Boost Enable", kDirect, 0.0, 1.0, kSwitch},
    {"Bass Level", kLinear, -15.0, 15.0, kNumber},
    {"Mids Level", kLinear, -12.0, 12.0, kNumber},
    {"Mids Frequency", ChainMapping::Logarithmic, 40.0, 4000.0, kNumber},
    {"Treble Level", kLinear, -15.0, 15.0, kNumber},
    {"Bright Enable", kDirect, 0.0, 1.0, kSwitch},
    {"Deep Enable", kDirect, 0.0, 1.0, kSwitch},
    // Decibels like its neighbours: a percentage of -5 dB would read -500.
    {"Drive Level", kLinear, -25.0, 15.0, kNumber},
    {"Limiter Clipping", kDirect, 0.0, 1.0, kPercent},
    {"EQ Enable", kDirect, 0.0, 1.0, kSwitch},
    {"EQ Band 1 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Band 2 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Band 3 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Band 4 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Band 5 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Band 6 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Band 7 Level", kLinear, -15.0, 15.0, kNumber},
    {"EQ Output Level", kLinear, -12.0, 12.0, kNumber},
    {"Cabinet Select", ChainMapping::Cabinet, 0.0, 0.0, DisplayKind::Cabinet},
};

const char kParameterLabel[] = "amount";

bool isHostParameter(int index) { return index >= 0 && index < kNumParams; }

const char* parameterName(int index)
{
    return isHostParameter(index) ? kParameterTable[index].name : nullptr;
}

const char* parameterLabel(int index) { return isHostParameter(index) ? kParameterLabel : nullptr; }

double toChainValue(int index, float value)
{
    const double v = value;
    if (!isHostParameter(index))
        return v;
    const ParameterInfo& p = kParameterTable[index];
    switch (p.mapping) {
    case ChainMapping::Direct:
        return v;
    case ChainMapping::Linear:
        return range(v, p.lo, p.hi);
    case ChainMapping::Logarithmic:
        return rangeLog(v, p.lo, p.hi);
    case ChainMapping::Cabinet: {
        if (std::isnan(v))
            return v; // the chain ignores it
        // Past -1 and 2 the selection is out of the chain's range either way;
        // limiting keeps position's conversion to int defined for any value.
        const double limited = v < -1.0 ? -1.0 : (v > 2.0 ? 2.0 : v);
        // Reverses the order: position 3 becomes 0 (the 4x10), 2 becomes 1 (the 1x15) and 1
        // becomes 2 (no cabinet).
        return 3 - position(limited, 3);
    }
    }
    return v;
}

ParameterDisplay parameterDisplay(int index, double chainValue)
{
    // Stays in force for indices without a row, such as the clip LED.
    DisplayKind kind = DisplayKind::Number;
    if (isHostParameter(index))
        kind = kParameterTable[index].display;
    else if (index == kMasterEnableParam)
        kind = DisplayKind::Switch;

    switch (kind) {
    case DisplayKind::Switch:
        // Exactly 0.5 already reads as enabled.
        return {chainValue < 0.5 ? "disabled" : "enabled", 0.0f};
    case DisplayKind::Percent:
        return {nullptr, static_cast<float>(100.0 * chainValue)};
    case DisplayKind::Cabinet:
        // Exact comparison suits the whole numbers toChainValue produces; everything but 0 and 1
        // falls through to "D.I.".
        if (chainValue == 0.0)
            return {"4x10", 0.0f};
        if (chainValue == 1.0)
            return {"1x15", 0.0f};
        return {"D.I.", 0.0f};
    case DisplayKind::Number:
        break;
    }
    return {nullptr, static_cast<float>(chainValue)};
}

bool parseParameterText(int index, const char* text, float& value)
{
    if (!isHostParameter(index) || !text)
        return false;
    float v = 0.0f;
    // When nothing matches, v keeps its 0. "0.7 dB" reads as 0.7, while "70" is limited to 1 even
    // for a parameter displayed as a percentage.
    std::sscanf(text, "%f", &v);
    // Written so that a typed "nan" fails the test and reads as 0.
    if (!(v >= 0.0f))
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;
    value = v;
    return true;
}
