#pragma once

#include <vector>

// The built-in input: a few seconds of a plucked bass line, mono, synthesized
// at the requested rate so that a render needs no file.
class BassLine {
public:
    static constexpr double kSeconds = 6.0;

    static std::vector<float> render(double sampleRate);
};
