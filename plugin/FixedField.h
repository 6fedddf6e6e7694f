#pragma once

#include <cstring>

// Zero-padded text fields of a fixed width, as hosts read them: a text of the
// full width fills the field with no terminator of its own.

// At most width characters of text, then zeros to the end of the field.
inline void setFixedField(char* field, const char* text, int width)
{
    int i = 0;
    for (; i < width && text[i] != '\0'; ++i)
        field[i] = text[i];
    for (; i < width; ++i)
        field[i] = '\0';
}

// The whole field and a terminator after it: text must hold width + 1 bytes.
inline void getFixedField(const char* field, char* text, int width)
{
    std::memcpy(text, field, width);
    text[width] = '\0';
}
