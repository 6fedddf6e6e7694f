#pragma once

// The host parameters, declared once: every name, label, mapping onto the
// chain's units and display text comes from kParameterTable, in the order of
// ParameterIndex.h.

#include "dsp/ParameterIndex.h"

// How a host value v (0..1) becomes the chain's setting.
enum class ChainMapping {
    Direct,      // v itself: gain and limiter amounts, switches
    Linear,      // range(v, lo, hi): decibels
    Logarithmic, // rangeLog(v, lo, hi): hertz
    Cabinet,     // 3 - position(v, 3): 2 no cabinet, 1 the 1x15, 0 the 4x10
};

// How the chain's stored setting is shown to a host.
enum class DisplayKind {
    Percent, // 100 times the setting, as a number
    Switch,  // "disabled" below 0.5, else "enabled"
    Number,  // the setting itself: decibels or hertz
    Cabinet, // "4x10", "1x15" or "D.I."
};

struct ParameterInfo {
    const char* name; // at most 16 characters
    ChainMapping mapping;
    double lo; // bounds of the Linear and Logarithmic mappings
    double hi;
    DisplayKind display;
};

extern const ParameterInfo kParameterTable[kNumParams];

// The unit label of every host parameter.
extern const char kParameterLabel[];

bool isHostParameter(int index);

// Null for an index outside 0..kNumParams-1.
const char* parameterName(int index);
const char* parameterLabel(int index);

// The value to hand to LWT::SetParameter(index, ...) for a host value. No
// clamping: a value outside 0..1 extrapolates and the chain judges it. An
// index that is not a host parameter passes the value through unchanged.
double toChainValue(int index, float value);

// What the host sees for a chain setting x = LWT::GetParameter(index): either
// a fixed word, or (word null) a number for the SDK's float2string. Indices
// that are not host parameters show as numbers, except the master enable (21),
// which shows as a switch.
struct ParameterDisplay {
    const char* word;
    float number;
};
ParameterDisplay parameterDisplay(int index, double chainValue);

// Reads a typed value: one "%f" number from the start of text, 0 when the text
// does not start with one, limited to 0..1. False (and text is not read) for
// an index that is not a host parameter or a null text.
bool parseParameterText(int index, const char* text, float& value);
