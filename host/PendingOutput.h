#pragma once

#include <sndfile.h>

#include <string>

// The render's output, written to a temporary file next to OUT and renamed
// onto OUT by commit(); removed when the object goes away uncommitted, so a
// failed render leaves an existing OUT as it was.
class PendingOutput {
public:
    // The libsndfile format for OUT's extension; false for one we do not write.
    static bool formatFor(const std::string& path, int& format);

    PendingOutput() = default;
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    bool open(const std::string& out, int format, int channels, long rate, std::string& error);
    bool write(const float* frames, sf_count_t count);
    bool commit(const std::string& out, std::string& error);

private:
    SNDFILE* file = nullptr;
    std::string path;
};
