/*
 * Stores a program's name and values behind checks, so that a null name or an index out of range
 * changes nothing.
 */
#include "plugin/EffectProgram.h"

#include "plugin/FixedField.h"

EffectProgram::EffectProgram() : name(), values()
{
    // Fifteen characters, so nine zeros follow; every value then starts at the midpoint.
    setName("Default Program");
    for (Relaxed<float>& v : values)
        v = 0.5f;
}

void EffectProgram::setName(const char* text)
{
    if (text)
        setFixedField(name, text, kNameSize);
}

void EffectProgram::getName(char* text) const { getFixedField(name, text, kNameSize); }

float EffectProgram::getValue(int index) const
{
    if (index < 0 || index >= kValueCount)
        return 0.0f;
    return values[index];
}

void EffectProgram::setValue(int index, float value)
{
    if (index < 0 || index >= kValueCount)
        return;
    values[index] = value;
}
