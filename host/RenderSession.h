#pragma once

#include "host/PendingOutput.h"
#include "host/Source.h"

#include <functional>
#include <string>

// One render of a command, from IN (or the built-in bass line) to OUT, block
// by block: both files checked before any work, the output written beside
// OUT and put in its place once complete, the interrupts, the progress bar
// and what goes wrong said as the commands say it. Each step returns the
// command's exit status when the render cannot go on, and 0 when it can.
class RenderSession {
public:
    // One block: `frames` interleaved frames of the input's channels into
    // interleaved frames of the output's; false with what is wrong in error.
    using Process = std::function<bool(const float* in, float* out, int frames, std::string& error)>;

    // OUT's type from its extension, the input opened, OUT checked.
    int open(const std::string& input, long rate, const std::string& output);
    const Source& source() const { return in; }
    // The output file for `channels` channels, once the interrupts are caught.
    int start(int channels);
    // The whole input through process, at most `block` frames at a time.
    int run(int block, const Process& process);
    // Says so when the input was shorter than its header, then puts the output in place.
    int finish();

    sf_count_t done() const { return frames; }

private:
    std::string input;
    std::string output;
    int format = 0;
    int channels = 0;
    Source in;
    PendingOutput out;
    sf_count_t frames = 0;
};
