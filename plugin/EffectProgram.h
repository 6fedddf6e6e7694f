#pragma once

#include "dsp/ParameterIndex.h"
#include "dsp/Relaxed.h"

// One program: a zero-padded name (24 characters fill it with no terminator)
// and a value for every host parameter, in index order.
class EffectProgram {
public:
    static constexpr int kNameSize = 24;
    static constexpr int kValueCount = kNumParams;

    EffectProgram();

    // Keeps at most kNameSize characters of text and zero-pads the rest.
    void setName(const char* text);
    // Writes kNameSize characters and a terminator: text must hold 25 bytes.
    void getName(char* text) const;

    // Indices outside 0..kValueCount-1 read 0 and store nothing.
    float getValue(int index) const;
    void setValue(int index, float value);

private:
    char name[kNameSize];
    // Edited on whichever thread sets a parameter.
    Relaxed<float> values[kValueCount];
};
