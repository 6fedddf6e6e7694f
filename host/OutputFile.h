#pragma once

#include <sndfile.h>

#include <string>

// The render's sound file as libsndfile writes it: the type OUT's extension
// names, what that type's header can hold, and the reasons when writing fails.
class OutputFile {
public:
    // The libsndfile format for OUT's extension; false for one we do not write.
    // WAV is written in its RF64 form, which libsndfile turns back into a plain
    // WAV when the file ends up below 4 GiB.
    static bool formatFor(const std::string& path, int& format);
    // The most frames of `channels` channels a file of this format can hold in
    // its header's length fields; -1 when it has no such limit.
    static sf_count_t maxFrames(int format, int channels);
    // False, saying so in error, when `count` frames are more than that.
    static bool holds(int format, int channels, sf_count_t count, const std::string& name, std::string& error);

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Onto an open descriptor, which stays the caller's to close after
    // close(); or onto any seekable stream of bytes. `name` is what messages call the file. On
    // failure returns false with one line in error.
    bool open(int fd, const std::string& name, int format, int channels, long rate, std::string& error);
    bool open(SF_VIRTUAL_IO& io, void* user, const std::string& name, int format, int channels, long rate,
              std::string& error);

    bool write(const float* frames, sf_count_t count, std::string& error);
    // Completes the header; false with the reason when that fails.
    bool close(std::string& error);

    sf_count_t written() const { return frames; }

private:
    bool check(int format, int channels, long rate, SF_INFO& info, std::string& error) const;
    bool started(int format, int channels, std::string& error);

    SNDFILE* file = nullptr;
    std::string name;
    int format = 0;
    int channels = 0;
    sf_count_t frames = 0;
};
