#pragma once

#include <string>
#include <utility>
#include <vector>

struct UnitRenderOptions {
    std::string bundle;
    std::string input;  // empty: the built-in bass line
    std::string output;
    std::string preset;
    std::string saveState;
    std::string restoreState;
    std::vector<std::pair<long, float>> sets;
    long block = 512;
    long rate = 0;  // 0: the input's rate, or 44100 for the built-in input
};

// lowtide-auhost render's arguments, argv[first] onwards. On a mistake
// returns false with what is wrong in error.
bool parseUnitRenderOptions(int argc, char** argv, int first, UnitRenderOptions& options, std::string& error);

// lowtide-auhost render: the input through the unit's render callback, slice
// by slice, into OUT; the state restored before and saved after, as asked.
// Returns the exit status, having said what went wrong.
int unitRender(const UnitRenderOptions& options);
