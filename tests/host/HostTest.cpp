/*
 * Runs the command-line host as a separate process and judges it from outside: by its exit status,
 * its two output streams, the files it leaves in the test's directory and the audio read back from
 * them. Tests first write their inputs there, then call run() with a command line, sometimes with
 * an environment or shell setup of its own. Small fixture plug-ins with known behaviour make exact
 * results and call orders checkable; our own plug-in and a third party's are rendered as well. The
 * interrupt test starts the host itself, because it has to signal it midway.
 */
#include "tests/support/CommandTest.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kHost = LOWTIDE_HOST;
const std::string kOurs = LOWTIDE_VST_SO;
const std::string kFixtures = FIXTURES_DIR;
const std::string kLsp = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

using Audio = CommandTest::Audio;
using Result = CommandTest::Result;

class HostTest : public CommandTest {
protected:
    // `shell` runs first in the same shell: a umask, a file size limit.
    Result run(const std::string& args, const std::string& env = "", const std::string& shell = "") const
    {
        return CommandTest::run(kHost, args, env, shell);
    }

    // A mono 8-bit WAV of `frames` frames whose samples are a hole in the
    // file: as long as its header says, without the disk for it.
    static void sparseWav(const std::string& file, std::uint32_t frames)
    {
        // One channel of 8 bits makes a frame one byte, so frame count, data length and byte rate
        // need no conversion.
        const std::uint32_t rate = 44100;
        std::string header = "RIFF";
        // Least significant byte first, as RIFF wants: 44100, which is 0xAC44, becomes 44 AC 00
        // 00.
        auto u32 = [&header](std::uint32_t v) {
            for (int shift = 0; shift < 32; shift += 8)
                header += static_cast<char>((v >> shift) & 0xff);
        };
        auto u16 = [&header](std::uint16_t v) {
            header += static_cast<char>(v & 0xff);
            header += static_cast<char>(v >> 8);
        };
        // The RIFF length counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8
        // for the data chunk's header, 36 in all, and then the samples.
        u32(36 + frames);
        header += "WAVEfmt ";
        u32(16);
        u16(1);  // PCM
        u16(1);  // one channel
        u32(rate);
        u32(rate);  // bytes per second
        u16(1);     // bytes per frame
        u16(8);     // bits
        header += "data";
        u32(frames);
        // The stream is a temporary, closed at the end of this statement, so the 44 header bytes
        // are in the file before truncate lengthens it.
        std::ofstream(file, std::ios::binary) << header;
        // The added part reads as zero bytes. In unsigned 8-bit audio these are the lowest level
        // and not silence, which does not matter to the tests that use these files: they never
        // look at the samples.
        ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(header.size() + frames)), 0);
    }

    // Each channel has its own frequency and offset, so swapped or mixed-up channels show. The
    // level stays at or below 0.3 + 0.01 * c, so the sum of the first two channels is at most 0.61
    // and does not clip.
    static Audio tones(int channels, int rate, int frames)
    {
        Audio a{channels, rate, std::vector<float>(static_cast<std::size_t>(frames) * channels)};
        for (int k = 0; k < frames; ++k)
            for (int c = 0; c < channels; ++c)
                a.samples[static_cast<std::size_t>(k) * channels + c] =
                    static_cast<float>(0.3 * std::sin(0.01 * (c + 1) * k) + 0.01 * c);
        return a;
    }
};

// Every case has to fail with exactly one line on stderr that starts with the program's name and
// contains the given words, and has to leave the directory as it was.
TEST_F(HostTest, BadInputGetsOneLineAndNoOutput)
{
    write(path("in.wav"), tones(2, 44100, 1000));
    write(path("three.wav"), tones(3, 44100, 100));
    write(path("fast.wav"), tones(2, 768000, 100));
    std::ofstream(path("text.wav")) << "not audio at all\n";
    ASSERT_EQ(mkdir(path("folder.wav").c_str(), 0755), 0);
    ASSERT_EQ(symlink("in.wav", path("in-link.wav").c_str()), 0);
    // A hard link is the same file under a second name with no link to resolve, so comparing paths
    // cannot find it out; the file's identity has to be compared.
    ASSERT_EQ(link(path("in.wav").c_str(), path("in-hard.wav").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", path("null.wav").c_str()), 0);
    // Stereo float output of this needs 4.8 GB, more than AIFF and AU can say.
    sparseWav(path("long.wav"), 600000000);
    const std::string out = path("out.wav");
    const std::string fake = kFixtures + "/fake_main_only.so";
    struct Case {
        std::string args;
        std::string message;
    };
    // Several cases sit just past a limit: our plug-in has programs 0 to 9 and parameters 0 to 19,
    // so 10 and 20 are refused. A value of 1e50 does not fit a float but is still a number, so the
    // range is what the message names. The limit of 536870399 frames of 8 bytes is 4294963192
    // bytes, a little under the 4294967296 that 32 bits can count.
    const Case cases[] = {
        {"info " + path("missing.so"), "cannot load plug-in"},
        {"info " + path("text.wav"), "cannot load plug-in"},
        {"info " + kFixtures + "/fake_no_entry.so", "no VSTPluginMain or main entry point"},
        {"info " + kFixtures + "/fake_wrong_magic.so", "wrong magic"},
        {"info " + kFixtures + "/fake_refusing.so", "returned no effect"},
        {"render " + kFixtures + "/fake_wrong_magic.so " + out, "wrong magic"},
        {"render " + kOurs + " " + path("missing.wav") + " " + out, "cannot read audio file"},
        {"render " + kOurs + " " + path("text.wav") + " " + out, "cannot read audio file"},
        {"render " + kOurs + " " + path("three.wav") + " " + out, "only mono and stereo"},
        {"render " + kOurs + " " + out + " --program 'No Such Program'", "unknown program 'No Such Program'"},
        {"render " + kOurs + " " + out + " --program 10", "out of range"},
        {"render " + kOurs + " " + out + " --program -1", "out of range"},
        {"render " + kOurs + " " + out + " --program ''", "--program needs a number or a name"},
        {"render " + kOurs + " " + out + " --set x=0.5", "integer index"},
        {"render " + kOurs + " " + out + " --set 3", "integer index"},
        {"render " + kOurs + " " + out + " --set 3=loud", "not a number"},
        {"render " + kOurs + " " + out + " --set 3=nan", "not a number"},
        {"render " + kOurs + " " + out + " --set 3=1.5", "between 0 and 1"},
        {"render " + kOurs + " " + out + " --set 3=1e50", "between 0 and 1"},
        {"render " + kOurs + " " + out + " --set 3=-inf", "between 0 and 1"},
        {"render " + kOurs + " " + out + " --set 20=0.5", "out of range"},
        {"render " + kOurs + " " + out + " --block 0", "--block"},
        {"render " + kOurs + " " + out + " --block many", "--block"},
        {"render " + kOurs + " " + out + " --rate fast", "--rate"},
        {"render " + kOurs + " " + path("in.wav") + " " + out + " --rate 48000", "does not resample"},
        {"render " + kOurs + " " + out + " --block", "needs a value"},
        {"render " + kOurs + " " + out + " --loud", "unknown option"},
        {"render " + kOurs + " " + path("out.mp3"), "output type"},
        {"render " + kOurs + " " + path("no/such/dir/out.wav"), "cannot write"},
        {"render " + kOurs + " " + path("folder.wav"), "cannot write '" + path("folder.wav") + "': it is a directory"},
        {"render " + kOurs + " " + path("null.wav"), "it is not a regular file"},
        {"render " + kOurs + " " + dir + " " + out, "cannot read audio file '" + dir + "': it is a directory"},
        // The input by any other name.
        {"render " + kOurs + " " + path("in.wav") + " " + path("in.wav"), "is the input file"},
        {"render " + kOurs + " " + path("in.wav") + " " + dir + "/./in.wav", "is the input file"},
        {"render " + kOurs + " " + path("in.wav") + " " + path("in-link.wav"), "is the input file"},
        {"render " + kOurs + " " + path("in-hard.wav") + " " + path("in.wav"), "is the input file"},
        {"render " + kOurs + " " + path("long.wav") + " " + path("out.aiff"),
         "cannot hold 600000000 frames: the header of its type holds at most 536870399 frames of 2 channels"},
        {"render " + kOurs + " " + path("long.wav") + " " + path("out.au"), "cannot hold 600000000 frames"},
        {"render " + kOurs + " " + path("fast.wav") + " " + path("out.ogg"),
         "with 2 channels at 768000 Hz: the encoder refuses them"},
        {"render " + kOurs + " " + path("fast.wav") + " " + path("out.flac"), "flac does not support this sample rate"},
        {"render " + kOurs, "render needs"},
        {"info", "info needs"},
        {"explode " + fake, "unknown command"},
        {"edit " + fake, "has no editor"},
        {"edit " + path("missing.so"), "cannot load plug-in"},
        {"edit " + kOurs + " --program 'No Such Program'", "unknown program 'No Such Program'"},
        {"edit " + kOurs + " --program=", "--program needs a number or a name"},
        {"edit " + kOurs + " --after 100", "--after goes with --screenshot"},
        {"edit " + kOurs + " --screenshot " + path("x.png") + " --after soon", "--after expects"},
        {"edit " + kOurs + " --screenshot", "needs a value"},
        {"edit " + kOurs + " --zoom 2", "unknown option"},
        {"edit " + kOurs + " " + kOurs, "edit needs exactly one PLUGIN"},
        {"edit", "edit needs exactly one PLUGIN"},
    };
    // Taken after the inputs are made. Comparing with it after each case catches an output, and
    // also a temporary file left behind by a failed run.
    const std::vector<std::string> before = files();
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_NE(r.rc, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        // One newline in all means one complete line: no second message, no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(r.err.find("lowtide-host: "), 0u) << c.args;
        EXPECT_EQ(files(), before) << c.args;
    }
}

TEST_F(HostTest, EditWithoutAnXDisplaySaysSoAndWritesNothing)
{
    // An empty DISPLAY in the command's environment hides any X server this test program could
    // reach.
    const Result r = run("edit " + kOurs + " --screenshot " + path("x.png"), "DISPLAY=");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "lowtide-host: cannot open the X display (is DISPLAY set?)\n");
    EXPECT_TRUE(files().empty());
}

// The unknown program name makes the render fail. Had the host opened the output for writing
// before that, the old content would already be cut to nothing.
TEST_F(HostTest, FailedRenderKeepsAnExistingOutput)
{
    const std::string out = path("out.wav");
    std::ofstream(out) << "earlier render";
    const Result r = run("render " + kOurs + " " + out + " --program Nope");
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(slurp(out), "earlier render");
}

TEST_F(HostTest, WriteErrorsSayWhy)
{
    // 20000 stereo frames of float need 160000 bytes. The limit of 40 blocks is 20480 or 40960
    // bytes, depending on whether the shell counts 512 or 1024 bytes a block, so either way it is
    // hit during the write. The input is written by the test itself, outside the limit.
    write(path("in.wav"), tones(2, 44100, 20000));
    // A file size limit makes the system refuse the write part way; the
    // signal it also sends is ignored, as a shell can arrange.
    const Result r = run("render " + kFixtures + "/fake_main_only.so " + path("in.wav") + " " + path("out.wav"), "",
                         "ulimit -f 40; trap '' XFSZ;");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("error writing '" + path("out.wav") + "': File too large"), std::string::npos) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"in.wav"}) << "no output and no temporary file";
}

// A new file gets 0666 less the umask: 022 gives 0644, 077 gives 0600 and 002 gives 0664. A file
// that is replaced hands its mode on, whatever the umask; kept644.wav stays 0644 under 077, where
// a new file would get 0600. Even a read-only file is replaced and is read-only afterwards.
TEST_F(HostTest, OutputModesFollowTheUmaskOrTheFileReplaced)
{
    write(path("in.wav"), tones(1, 44100, 1000));
    ASSERT_EQ(mkdir(path("takes").c_str(), 0755), 0);
    struct Case {
        const char* name;
        const char* umask;
        int existing;  // the mode of a file there before, or -1 for none
        int expected;
    };
    const Case cases[] = {
        {"new022.wav", "022", -1, 0644}, {"new077.wav", "077", -1, 0600}, {"new002.wav", "002", -1, 0664},
        {"kept644.wav", "077", 0644, 0644}, {"kept640.wav", "022", 0640, 0640}, {"kept444.wav", "022", 0444, 0444},
    };
    for (const Case& c : cases) {
        const std::string out = path(c.name);
        if (c.existing >= 0) {
            std::ofstream(out) << "older take";
            // Creating the file went through the test's own umask; chmod sets the exact mode the
            // case starts from.
            ASSERT_EQ(chmod(out.c_str(), static_cast<mode_t>(c.existing)), 0);
        }
        const Result r = run("render " + kFixtures + "/fake_main_only.so " + path("in.wav") + " " + out, "",
                             std::string("umask ") + c.umask + ";");
        ASSERT_EQ(r.rc, 0) << c.name << ": " << r.err;
        struct stat st {};
        ASSERT_EQ(stat(out.c_str(), &st), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.expected)) << c.name;
        EXPECT_EQ(read(out).frames(), 1000u) << c.name;
    }

    // A link is written through: it stays a link, its target gets the audio
    // and keeps its mode, and a dangling link's target is created.
    const std::string target = path("takes/take.wav");
    std::ofstream(target) << "older take";
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // Relative link targets count from the directory the link is in, not from the one the host is
    // started in.
    ASSERT_EQ(symlink("takes/take.wav", path("link.wav").c_str()), 0);
    ASSERT_EQ(symlink("link.wav", path("link-to-link.wav").c_str()), 0);
    ASSERT_EQ(symlink("takes/new.wav", path("dangling.wav").c_str()), 0);
    for (const char* name : {"link.wav", "link-to-link.wav", "dangling.wav"}) {
        const Result r = run("render " + kFixtures + "/fake_main_only.so " + path("in.wav") + " " + path(name), "",
                             "umask 022;");
        ASSERT_EQ(r.rc, 0) << name << ": " << r.err;
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report a regular file even if
        // the link were still in place.
        ASSERT_EQ(lstat(path(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is still a link";
        EXPECT_EQ(read(path(name)).frames(), 1000u) << name;
    }
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // By now the target has been rendered to twice, once through link.wav and once through the
    // link to that link, and still has the 0640 it began with. The file created through the
    // dangling link follows the umask like any new one.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(path("takes/new.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The full list shows that no temporary file stayed next to the outputs or the links.
    EXPECT_EQ(files(), (std::vector<std::string>{"dangling.wav", "in.wav", "kept444.wav", "kept640.wav",
                                                 "kept644.wav", "link-to-link.wav", "link.wav", "new002.wav",
                                                 "new022.wav", "new077.wav", "takes"}));
}

// An input cut short is not an error: the exit status is 0 and the output is written, but stderr
// gives the expected and the found number of frames. It is tried with three header formats, all
// libsndfile's own, in 16 bits and stereo.
TEST_F(HostTest, ATruncatedInputIsRenderedAsFarAsItGoesAndSaidToBeShort)
{
    const Audio in = tones(2, 44100, 20000);
    for (const char* name : {"cut.wav", "cut.aiff", "cut.au"}) {
        SF_INFO info{};
        info.channels = in.channels;
        info.samplerate = in.rate;
        // "cut." is four characters long, so the rest is the extension.
        const std::string ext = std::string(name).substr(4);
        info.format = (ext == "wav" ? SF_FORMAT_WAV : ext == "aiff" ? SF_FORMAT_AIFF : SF_FORMAT_AU) | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_writef_float(f, in.samples.data(), static_cast<sf_count_t>(in.frames()));
        // Closing finishes the header with the full 20000 frames. Only then is the size below
        // final, and only then does cutting the file make the header wrong.
        sf_close(f);
        struct stat st {};
        ASSERT_EQ(stat(path(name).c_str(), &st), 0);
        // Cut 12000 frames of 4 bytes off the end.
        ASSERT_EQ(truncate(path(name).c_str(), st.st_size - 48000), 0);

        const Result r = run("render " + kFixtures + "/fake_main_only.so " + path(name) + " " + path("out.wav"));
        ASSERT_EQ(r.rc, 0) << name << ": " << r.err;
        const Audio out = read(path("out.wav"));
        // 20000 less 12000 frames leaves about 8000. The exact number is not fixed here, but the
        // message has to name the same number as the output holds.
        EXPECT_GT(out.frames(), 7000u) << name;
        EXPECT_LT(out.frames(), 8100u) << name;
        EXPECT_EQ(r.err, "lowtide-host: '" + path(name) + "' is shorter than its header says: 20000 frames expected, " +
                             std::to_string(out.frames()) + " read\n")
            << name;
        EXPECT_NE(r.out.find("Wrote"), std::string::npos) << name;
    }
    // Whole files say nothing.
    write(path("whole.wav"), in);
    const Result r = run("render " + kFixtures + "/fake_main_only.so " + path("whole.wav") + " " + path("out.wav"));
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
}

// Parameter 9 is set to numbers nearer to zero than a float can express. They have to be accepted
// and sound like 0, not be refused as unreadable, nor, for -1e-50, as below the range. 1e-46 is
// the closest case: it is less than half the smallest float, about 1.4e-45, and so rounds to zero.
TEST_F(HostTest, ValuesTooSmallForAFloatAreZero)
{
    const std::string render = "render " + kOurs + " " + path("v.wav") + " --set 9=";
    ASSERT_EQ(run(render + "0").rc, 0);
    const Audio zero = read(path("v.wav"));
    ASSERT_EQ(zero.frames(), 6u * 44100);
    ASSERT_EQ(run(render + "0.5").rc, 0);
    // Without this the comparisons below would pass even if parameter 9 had no effect on the sound
    // at all.
    ASSERT_NE(read(path("v.wav")).samples, zero.samples) << "the setting is heard";
    for (const char* tiny : {"1e-50", "-1e-50", "1e-46"}) {
        const Result r = run(render + tiny);
        ASSERT_EQ(r.rc, 0) << tiny << ": " << r.err;
        EXPECT_EQ(read(path("v.wav")).samples, zero.samples) << tiny;
    }
}

TEST_F(HostTest, EveryInterruptingSignalRemovesTheTemporaryOutput)
{
    // Long enough, one frame a block, to be still running when the signal comes.
    sparseWav(path("in.wav"), 50000000);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const std::string err = path(".stderr");
        // Forked here and not through run(), which returns when the command has ended. As exec
        // replaces the child, pid is the host itself, with no shell between it and the signal.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen(err.c_str(), "w", stderr);
            std::freopen("/dev/null", "w", stdout);
            execl(kHost.c_str(), kHost.c_str(), "render", (kFixtures + "/fake_main_only.so").c_str(),
                  path("in.wav").c_str(), path("out.wav").c_str(), "--block", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        bool started = false;
        // Looks for the temporary file for at most 1000 times 10 ms, or 10 s. A signal sent before
        // it exists would prove nothing about its removal.
        for (int wait = 0; wait < 1000 && !started; ++wait) {
            for (const std::string& name : files())
                started = started || name.find(".partial-") != std::string::npos;
            if (!started)
                usleep(10000);
        }
        EXPECT_TRUE(started) << "the temporary output appeared";
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A process killed by the signal would not count as exited. A normal exit with status 1
        // shows that the host caught it and went through its own cleanup.
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal << " was caught";
        EXPECT_EQ(WEXITSTATUS(status), 1) << signal;
        EXPECT_NE(slurp(err).find("interrupted; '" + path("out.wav") + "' was not written"), std::string::npos)
            << signal << ": " << slurp(err);
        // The log lies in the directory that is listed next, so it goes first; then the input has
        // to be the only file left.
        unlink(err.c_str());
        EXPECT_EQ(files(), std::vector<std::string>{"in.wav"}) << "signal " << signal;
    }
}

// The fixture gives the sum of its inputs on the left and the difference on the right, so the
// result shows both the samples and the channel order: with the inputs swapped, the right side
// would change sign. The rate of 48000 is not the 44100 used without a file, so the log also shows
// that the file's rate reaches the plug-in.
TEST_F(HostTest, RendersThroughAPluginWithOnlyAMainEntryInHostOrder)
{
    const Audio in = tones(2, 48000, 10000);
    write(path("in.wav"), in);
    const std::string log = path("calls.log");
    const Result r = run("render " + kFixtures + "/fake_main_only.so " + path("in.wav") + " " + path("out.wav"),
                         "FAKE_PLUGIN_LOG=" + log);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find(path("out.wav")), std::string::npos) << "says where the output went: " << r.out;

    const Audio out = read(path("out.wav"));
    ASSERT_EQ(out.channels, 2);
    EXPECT_EQ(out.rate, 48000);
    ASSERT_EQ(out.frames(), in.frames());
    for (std::size_t k = 0; k < in.frames(); ++k) {
        const float l = in.samples[2 * k], rr = in.samples[2 * k + 1];
        ASSERT_EQ(out.samples[2 * k], l + rr) << k;
        ASSERT_EQ(out.samples[2 * k + 1], l - rr) << k;
    }
    // The order is the point: rate and block length are set before the plug-in is switched on with
    // mains 1, and it is switched off before it is closed. The log has one process line although
    // 10000 frames take 20 blocks.
    EXPECT_EQ(slurp(log), "open 0\nrate 48000\nblock 512\nmains 1\nprocess 512\nmains 0\nclose 0\n");
}

TEST_F(HostTest, BlockLengthDoesNotChangeTheResult)
{
    const Audio in = tones(1, 44100, 5000);
    write(path("in.wav"), in);
    const std::string fake = kFixtures + "/fake_main_only.so ";
    ASSERT_EQ(run("render " + fake + path("in.wav") + " " + path("ref.wav") + " --block 512").rc, 0);
    const Audio ref = read(path("ref.wav"));
    ASSERT_EQ(ref.frames(), in.frames());
    // A mono file feeds the first input; the second hears silence.
    for (std::size_t k = 0; k < in.frames(); ++k) {
        // With silence on the second input, sum and difference are both the input sample, so the
        // two channels are equal.
        ASSERT_EQ(ref.samples[2 * k], in.samples[k]);
        ASSERT_EQ(ref.samples[2 * k + 1], in.samples[k]);
    }
    // The lengths cover different ends of the 5000 frames: 1 leaves no rest, 37 leaves a last
    // block of 5, 4096 one of 904, and 65536 is longer than the file, so the only block is a short
    // one.
    for (const char* block : {"1", "37", "4096", "65536"}) {
        ASSERT_EQ(run("render " + fake + path("in.wav") + " " + path("b.wav") + " --block=" + block).rc, 0);
        EXPECT_EQ(read(path("b.wav")).samples, ref.samples) << "block " << block;
    }
}

// The order of the lines is not checked. The newline in each text matters: without it "Version: 1"
// would also match a longer number. The unique id is its four characters read as one number, first
// character highest: 0x4B525651 is 1263687249.
TEST_F(HostTest, InfoListsOurIdentityParametersAndPrograms)
{
    const Result r = run("info " + kOurs);
    ASSERT_EQ(r.rc, 0) << r.err;
    for (const char* line : {"Effect name: Lowtide\n", "Vendor: Morvik Engineering, PLLC\n", "Product: Brelmont LWT\n",
                             "Vendor version: 1000\n", "Unique id: 'KRVQ' (1263687249)\n", "Version: 1\n",
                             "VST version: 2400\n", "Inputs: 2\n", "Outputs: 2\n", "Category: 1 (effect)\n",
                             "Parameters: 20\n", "Programs: 10\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in:\n" << r.out;
}

// Without an input file the host plays its own six seconds, at 44100 Hz unless --rate says
// otherwise: 264600 frames then, and 288000 at 48000. A block of 333 does not divide that length,
// so the last block is a short one.
TEST_F(HostTest, RendersTheBuiltInInputThroughOurPlugin)
{
    struct Case {
        std::string options;
        int rate;
    };
    const Case cases[] = {{"", 44100}, {"--rate 48000 --block 333", 48000}, {"--rate=96000", 96000}};
    for (const Case& c : cases) {
        const Result r = run("render " + kOurs + " " + path("bass.wav") + " " + c.options);
        ASSERT_EQ(r.rc, 0) << c.options << ": " << r.err;
        EXPECT_NE(r.out.find("Wrote " + path("bass.wav")), std::string::npos) << r.out;
        // A WAV that fits in 4 GiB is a plain one, whichever form it was written in.
        EXPECT_EQ(slurp(path("bass.wav")).substr(0, 4), "RIFF");
        EXPECT_EQ(slurp(path("bass.wav")).substr(8, 4), "WAVE");
        const Audio out = read(path("bass.wav"));
        ASSERT_EQ(out.channels, 2);
        EXPECT_EQ(out.rate, c.rate);
        EXPECT_EQ(out.frames(), static_cast<std::size_t>(6 * c.rate)) << "six seconds of bass line";
        float peak = 0;
        for (std::size_t k = 0; k < out.frames(); ++k) {
            // Checked before the channels are compared: a NaN is not equal even to itself and
            // would be reported as a difference between the outputs.
            ASSERT_TRUE(std::isfinite(out.samples[2 * k]));
            ASSERT_EQ(out.samples[2 * k], out.samples[2 * k + 1]) << "one mono signal on both outputs";
            peak = std::max(peak, std::fabs(out.samples[2 * k]));
        }
        // Only rules out a silent result; the level itself is not fixed.
        EXPECT_GT(peak, 0.01f) << c.options;
    }
}

// Uses a program, the first and the last parameter, a block length and FLAC output in one command.
// The sound is not compared, only that both channels and every frame arrive.
TEST_F(HostTest, RendersAFileThroughOurPluginWithProgramAndParameters)
{
    const Audio in = tones(2, 44100, 20000);
    write(path("in.wav"), in);
    const Result r = run("render " + kOurs + " " + path("in.wav") + " " + path("out.flac") +
                         " --program 3 --set 0=0.5 --set 19=1 --block 1000");
    ASSERT_EQ(r.rc, 0) << r.err;
    const Audio out = read(path("out.flac"));
    ASSERT_EQ(out.channels, 2);
    EXPECT_EQ(out.frames(), in.frames());
}

TEST_F(HostTest, ASampleThatIsNotFiniteIsRenderedAsZeroByOurPlugin)
{
    Audio in = tones(1, 44100, 44100);
    // The reference has a plain zero at this place, so the outputs can only agree if the host or
    // the plug-in turns the bad value into exactly that.
    in.samples[10000] = 0.0f;
    write(path("zeroed.wav"), in);
    ASSERT_EQ(run("render " + kOurs + " " + path("zeroed.wav") + " " + path("zeroed-out.wav")).rc, 0);
    const Audio reference = read(path("zeroed-out.wav"));
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        in.samples[10000] = bad;
        write(path("bad.wav"), in);
        const Result r = run("render " + kOurs + " " + path("bad.wav") + " " + path("bad-out.wav"));
        ASSERT_EQ(r.rc, 0) << r.err;
        // The whole output is compared, not just the one sample: a NaN that got into a filter or
        // an envelope would show in the 34099 frames after it.
        EXPECT_EQ(read(path("bad-out.wav")).samples, reference.samples) << bad;
    }
}

TEST_F(HostTest, RendersThroughAThirdPartyPlugin)
{
    if (access(kLsp.c_str(), R_OK) != 0)
        GTEST_SKIP() << kLsp << " is not installed (Debian package lsp-plugins-vst)";
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the installed plug-in is x86_64 and a 32-bit host cannot load it";
    const Audio in = tones(2, 44100, 44100);
    write(path("in.wav"), in);
    // Third-party code is outside our leak checking.
    const std::string env = "ASAN_OPTIONS=detect_leaks=0";
    const Result info = run("info " + kLsp, env);
    ASSERT_EQ(info.rc, 0) << info.err;
    EXPECT_NE(info.out.find("Effect name: Compressor Stereo"), std::string::npos) << info.out;

    const Result r = run("render " + kLsp + " " + path("in.wav") + " " + path("out.wav"), env);
    ASSERT_EQ(r.rc, 0) << r.err;
    const Audio out = read(path("out.wav"));
    ASSERT_EQ(out.channels, 2);
    ASSERT_EQ(out.frames(), in.frames());
    // A sum of squares over 88200 samples. The input holds about 4000, so a limit of 1 leaves the
    // compressor wide freedom over the level and still fails on silence or near silence.
    double energy = 0;
    for (float x : out.samples) {
        ASSERT_TRUE(std::isfinite(x));
        energy += static_cast<double>(x) * x;
    }
    EXPECT_GT(energy, 1.0) << "the compressor passes the signal";
}

}  // namespace
