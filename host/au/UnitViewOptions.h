#pragma once

#include <string>

struct UnitViewOptions {
    std::string bundle;
    std::string preset;
    std::string screenshot;  // empty: run until the window is closed
    long afterMs = 1000;
};

// lowtide-auhost view's arguments, argv[first] onwards; false with what is
// wrong in error.
bool parseUnitViewOptions(int argc, char** argv, int first, UnitViewOptions& options, std::string& error);
