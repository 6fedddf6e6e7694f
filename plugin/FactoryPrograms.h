#pragma once

#include "plugin/EffectProgram.h"

constexpr int kFactoryProgramCount = 10;

// A factory program as written down: its values stay doubles here and become
// the nearest floats only when a program record is filled.
struct FactoryProgram {
    const char* name;
    double values[EffectProgram::kValueCount];
};

extern const FactoryProgram kFactoryPrograms[kFactoryProgramCount];

// Fills programs[0..kFactoryProgramCount-1] with the factory names and values.
void loadFactoryPrograms(EffectProgram* programs);
