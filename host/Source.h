#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

// The render's input, a block at a time: a mono or stereo file through
// libsndfile, or the built-in bass line.
class Source {
public:
    Source() = default;
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // An empty path chooses the built-in line at `rate` (0: 44100 Hz). A
    // file's own rate must equal `rate` unless that is 0: there is no
    // resampling.
    bool open(const std::string& path, long rate, std::string& error);
    // Interleaved frames into buffer; returns how many were read, -1 on an
    // error, which error then tells.
    sf_count_t read(float* buffer, sf_count_t count, std::string& error);

    // Whether the frame counts below are known (some streams do not say).
    static bool known(sf_count_t count) { return count >= 0 && count != SF_COUNT_MAX; }

    int channels = 1;
    long rate = 44100;
    // The frames there are to read.
    sf_count_t frames = 0;
    // The frames the file's header claims. libsndfile counts only those a
    // truncated file still holds; this is the count before that trimming.
    sf_count_t claimed = 0;

private:
    SNDFILE* file = nullptr;
    std::string path;
    std::vector<float> builtIn;
    sf_count_t position = 0;
};
