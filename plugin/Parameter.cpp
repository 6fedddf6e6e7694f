/*
 * Copies a parameter's two texts into and out of their fixed fields, ignoring null.
 */
#include "plugin/Parameter.h"

#include "plugin/FixedField.h"

Parameter::Parameter() : value(0.0f), name(), label()
{
    // Eight characters: half of name, but all of label, which is left without a terminator.
    setName("Default ");
    setLabel("Default ");
}

void Parameter::setName(const char* text)
{
    if (text)
        setFixedField(name, text, kNameSize);
}

void Parameter::getName(char* text) const { getFixedField(name, text, kNameSize); }

void Parameter::setLabel(const char* text)
{
    if (text)
        setFixedField(label, text, kLabelSize);
}

void Parameter::getLabel(char* text) const { getFixedField(label, text, kLabelSize); }
