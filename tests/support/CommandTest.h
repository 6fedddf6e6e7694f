#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A command-line program run as a user runs it: in a directory of the test's
// own, which goes with the test, with its exit status and both outputs kept.
class CommandTest : public ::testing::Test {
public:
    struct Audio {
        int channels = 0;
        int rate = 0;
        std::vector<float> samples;  // interleaved
        std::size_t frames() const { return channels ? samples.size() / channels : 0; }
        std::vector<float> channel(int c) const;
    };

    struct Result {
        int rc;  // the exit status, or 128 + the signal that ended it
        std::string out;
        std::string err;
    };

    static std::string slurp(const std::string& path);
    // A 32-bit float WAV file.
    static void write(const std::string& file, const Audio& a);
    // Any file libsndfile reads; no channels when it cannot.
    static Audio read(const std::string& file);

protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // `env` holds NAME=VALUE settings for the program's environment; `shell`
    // runs first in the same shell (a umask, a file size limit).
    Result run(const std::string& program, const std::string& args, const std::string& env = "",
               const std::string& shell = "") const;
    // Every file in the test's directory; a failed command must add none.
    std::vector<std::string> files() const;

    std::string dir;
};
