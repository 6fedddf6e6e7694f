/*
 * Gives each test a fresh directory, runs programs through the shell and exchanges audio with them
 * as files. SetUp makes the directory that run and files depend on, and TearDown deletes it with
 * its contents. run keeps the program's two outputs in hidden files there only until it has read
 * them, so that files lists just what the test and the program left.
 */
#include "tests/support/CommandTest.h"

#include "tests/support/BackgroundCommand.h"

#include <dirent.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

// Picks every channels-th sample starting at c: in stereo, channel 1 is samples 1, 3, 5 and so on.
// channels must be above zero when there are samples.
std::vector<float> CommandTest::Audio::channel(int c) const
{
    std::vector<float> out;
    for (std::size_t k = static_cast<std::size_t>(c); k < samples.size(); k += static_cast<std::size_t>(channels))
        out.push_back(samples[k]);
    return out;
}

std::string CommandTest::slurp(const std::string& path)
{
    return BackgroundCommand::slurp(path);
}

void CommandTest::write(const std::string& file, const Audio& a)
{
    SF_INFO info{};
    info.channels = a.channels;
    info.samplerate = a.rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, a.samples.data(), static_cast<sf_count_t>(a.frames()));
    sf_close(f);
}

CommandTest::Audio CommandTest::read(const std::string& file)
{
    Audio a;
    // libsndfile wants format zero when it opens a file for reading, and fills in the rest itself.
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f)
        return a;
    a.channels = info.channels;
    a.rate = info.samplerate;
    a.samples.resize(static_cast<std::size_t>(info.frames) * info.channels);
    sf_readf_float(f, a.samples.data(), info.frames);
    sf_close(f);
    return a;
}

void CommandTest::SetUp()
{
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/lowtide-command-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
}

void CommandTest::TearDown()
{
    // dir stays empty when SetUp could not make the directory.
    if (!dir.empty())
        std::system(("rm -rf '" + dir + "'").c_str());
}

CommandTest::Result CommandTest::run(const std::string& program, const std::string& args, const std::string& env,
                                     const std::string& shell) const
{
    const std::string out = dir + "/.stdout", err = dir + "/.stderr";
    // The shell parses all of this, so args may hold several words or quotes, and the shell part
    // must bring its own separator, as in "umask 077;".
    const std::string command = shell + " env " + env + " " + program + " " + args + " >" + out + " 2>" + err;
    const int status = std::system(command.c_str());
    // A program killed by signal 9 gives 137, whether the shell reports it as an exit status or
    // dies of it itself.
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
    unlink(out.c_str());
    unlink(err.c_str());
    return r;
}

std::vector<std::string> CommandTest::files() const
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir promises no order; sorting lets a test compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
