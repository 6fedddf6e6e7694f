#pragma once

#include "dsp/Relaxed.h"

// One host parameter as the host sees it: the last value set and two
// zero-padded text fields. A name of the full width fills its field with no
// terminator, so the getters copy the whole field and terminate the copy.
class Parameter {
public:
    static constexpr int kNameSize = 16;
    static constexpr int kLabelSize = 8;

    Parameter();

    float getValue() const { return value; }
    void setValue(float newValue) { value = newValue; }

    // Keeps at most kNameSize characters of text and zero-pads the rest.
    void setName(const char* text);
    // Writes kNameSize characters and a terminator: text must hold 17 bytes.
    void getName(char* text) const;

    void setLabel(const char* text);
    // Writes kLabelSize characters and a terminator: text must hold 9 bytes.
    void getLabel(char* text) const;

private:
    // Set on the host's automation or audio thread, read on its user-interface thread.
    Relaxed<float> value;
    char name[kNameSize];
    char label[kLabelSize];
};
