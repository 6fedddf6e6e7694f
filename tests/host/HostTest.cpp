#include <gtest/gtest.h>

#include <dirent.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kHost = LOWTIDE_HOST;
const std::string kOurs = LOWTIDE_VST_SO;
const std::string kFixtures = FIXTURES_DIR;
const std::string kLsp = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

struct Audio {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

struct Result {
    int rc;
    std::string out;
    std::string err;
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lowtide-host-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    Result run(const std::string& args, const std::string& env = "") const
    {
        const std::string out = dir + "/.stdout", err = dir + "/.stderr";
        const std::string command = "env " + env + " " + kHost + " " + args + " >" + out + " 2>" + err;
        const int status = std::system(command.c_str());
        Result r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
        unlink(out.c_str());
        unlink(err.c_str());
        return r;
    }

    // Every file in the test directory; a failed render must add none.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void write(const std::string& file, const Audio& a)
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

    static Audio read(const std::string& file)
    {
        Audio a;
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

    static Audio tones(int channels, int rate, int frames)
    {
        Audio a{channels, rate, std::vector<float>(static_cast<std::size_t>(frames) * channels)};
        for (int k = 0; k < frames; ++k)
            for (int c = 0; c < channels; ++c)
                a.samples[static_cast<std::size_t>(k) * channels + c] =
                    static_cast<float>(0.3 * std::sin(0.01 * (c + 1) * k) + 0.01 * c);
        return a;
    }

    std::string dir;
};

TEST_F(HostTest, BadInputGetsOneLineAndNoOutput)
{
    write(path("in.wav"), tones(2, 44100, 1000));
    write(path("three.wav"), tones(3, 44100, 100));
    std::ofstream(path("text.wav")) << "not audio at all\n";
    const std::string out = path("out.wav");
    const std::string fake = kFixtures + "/fake_main_only.so";
    struct Case {
        std::string args;
        const char* message;
    };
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
        {"render " + kOurs + " " + out + " --set x=0.5", "integer index"},
        {"render " + kOurs + " " + out + " --set 3", "integer index"},
        {"render " + kOurs + " " + out + " --set 3=loud", "not a number"},
        {"render " + kOurs + " " + out + " --set 3=nan", "not a number"},
        {"render " + kOurs + " " + out + " --set 3=1.5", "between 0 and 1"},
        {"render " + kOurs + " " + out + " --set 20=0.5", "out of range"},
        {"render " + kOurs + " " + out + " --block 0", "--block"},
        {"render " + kOurs + " " + out + " --block many", "--block"},
        {"render " + kOurs + " " + out + " --rate fast", "--rate"},
        {"render " + kOurs + " " + path("in.wav") + " " + out + " --rate 48000", "does not resample"},
        {"render " + kOurs + " " + out + " --block", "needs a value"},
        {"render " + kOurs + " " + out + " --loud", "unknown option"},
        {"render " + kOurs + " " + path("out.mp3"), "output type"},
        {"render " + kOurs + " " + path("no/such/dir/out.wav"), "cannot write"},
        {"render " + kOurs, "render needs"},
        {"info", "info needs"},
        {"explode " + fake, "unknown command"},
        {"edit " + fake, "has no editor"},
        {"edit " + path("missing.so"), "cannot load plug-in"},
        {"edit " + kOurs + " --program 'No Such Program'", "unknown program 'No Such Program'"},
        {"edit " + kOurs + " --after 100", "--after goes with --screenshot"},
        {"edit " + kOurs + " --screenshot " + path("x.png") + " --after soon", "--after expects"},
        {"edit " + kOurs + " --screenshot", "needs a value"},
        {"edit " + kOurs + " --zoom 2", "unknown option"},
        {"edit " + kOurs + " " + kOurs, "edit needs exactly one PLUGIN"},
        {"edit", "edit needs exactly one PLUGIN"},
    };
    const std::vector<std::string> before = files();
    for (const Case& c : cases) {
        const Result r = run(c.args);
        EXPECT_NE(r.rc, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << "\nstderr: " << r.err;
        EXPECT_EQ(r.err.find("lowtide-host: "), 0u) << c.args;
        EXPECT_EQ(files(), before) << c.args;
    }
}

TEST_F(HostTest, EditWithoutAnXDisplaySaysSoAndWritesNothing)
{
    const Result r = run("edit " + kOurs + " --screenshot " + path("x.png"), "DISPLAY=");
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "lowtide-host: cannot open the X display (is DISPLAY set?)\n");
    EXPECT_TRUE(files().empty());
}

TEST_F(HostTest, FailedRenderKeepsAnExistingOutput)
{
    const std::string out = path("out.wav");
    std::ofstream(out) << "earlier render";
    const Result r = run("render " + kOurs + " " + out + " --program Nope");
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(slurp(out), "earlier render");
}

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
        ASSERT_EQ(ref.samples[2 * k], in.samples[k]);
        ASSERT_EQ(ref.samples[2 * k + 1], in.samples[k]);
    }
    for (const char* block : {"1", "37", "4096", "65536"}) {
        ASSERT_EQ(run("render " + fake + path("in.wav") + " " + path("b.wav") + " --block=" + block).rc, 0);
        EXPECT_EQ(read(path("b.wav")).samples, ref.samples) << "block " << block;
    }
}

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
        const Audio out = read(path("bass.wav"));
        ASSERT_EQ(out.channels, 2);
        EXPECT_EQ(out.rate, c.rate);
        EXPECT_EQ(out.frames(), static_cast<std::size_t>(6 * c.rate)) << "six seconds of bass line";
        float peak = 0;
        for (std::size_t k = 0; k < out.frames(); ++k) {
            ASSERT_TRUE(std::isfinite(out.samples[2 * k]));
            ASSERT_EQ(out.samples[2 * k], out.samples[2 * k + 1]) << "one mono signal on both outputs";
            peak = std::max(peak, std::fabs(out.samples[2 * k]));
        }
        EXPECT_GT(peak, 0.01f) << c.options;
    }
}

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
    double energy = 0;
    for (float x : out.samples) {
        ASSERT_TRUE(std::isfinite(x));
        energy += static_cast<double>(x) * x;
    }
    EXPECT_GT(energy, 1.0) << "the compressor passes the signal";
}

}  // namespace
