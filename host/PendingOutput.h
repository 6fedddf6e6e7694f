#pragma once

#include "host/OutputFile.h"

#include <sys/types.h>

#include <string>

// The render's output, written to a temporary file beside OUT and renamed
// onto OUT by commit(); removed when the object goes away uncommitted, so a
// failed or interrupted render leaves an existing OUT as it was.
//
// A symbolic link OUT is written through: the file at the end of its chain
// of links is the one replaced, and the link stays. A new file gets the
// permissions the umask gives; a replaced one keeps its own.
class PendingOutput {
public:
    PendingOutput() = default;
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Finds the file OUT names and checks, before any work is done, that it
    // may be replaced: it is not a directory or anything else but a regular
    // file, and not the file `input` (an empty input is none).
    bool prepare(const std::string& out, const std::string& input, std::string& error);
    // The temporary file and the sound file in it.
    bool open(int format, int channels, long rate, std::string& error);
    bool write(const float* frames, sf_count_t count, std::string& error);
    bool commit(std::string& error);

private:
    void discard();

    std::string out;     // as the user gave it, for messages
    std::string target;  // the file that commit() replaces
    mode_t mode = 0;
    int fd = -1;
    std::string temporary;
    OutputFile file;
};
