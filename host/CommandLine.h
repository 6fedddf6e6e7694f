#pragma once

#include <string>
#include <utility>
#include <vector>

// What lowtide-host says on the command line, and how it reads its arguments.

extern const char* const kUsage;

// "lowtide-host: <message>" on stderr; the exit status of a failed command (1).
int fail(const std::string& message);
// The same for a command line that cannot be run as given (2).
int usage(const std::string& message);

// Whole-string conversions; false for empty text or trailing characters.
// An integer out of range is false too; a float is false for NaN, while a
// magnitude beyond the floats gives an infinity and one below them 0.
bool parseInt(const std::string& text, long& out);
bool parseFloat(const std::string& text, float& out);

struct RenderOptions {
    std::string plugin;
    std::string input;  // empty: the built-in bass line
    std::string output;
    std::string program;
    std::vector<std::pair<long, float>> sets;
    long block = 512;
    long rate = 0;  // 0: the input's rate, or 44100 for the built-in input
};

// The render command's arguments, argv[first] onwards. On a mistake returns
// false with what is wrong in error.
bool parseRenderOptions(int argc, char** argv, int first, RenderOptions& options, std::string& error);

struct EditOptions {
    std::string plugin;
    std::string program;
    std::string screenshot;  // empty: run until the window is closed
    long afterMs = 1000;
};

// The edit command's arguments, argv[first] onwards; false with what is wrong in error.
bool parseEditOptions(int argc, char** argv, int first, EditOptions& options, std::string& error);
