// lowtide-auhost as a user runs it, beside lowtide-host on the VST build.
#include "tests/support/CommandTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the command-line host as a separate program, the way a shell user would, and judges it by
// exit code, printed text and the files it leaves. Each test builds an argument string, passes it
// through the fixture and then reads back audio, saved states or messages. The host for the VST
// build serves as the reference: given the same input and settings, both programs must write
// identical samples. The failure tests feed it bad arguments and doctored bundles and expect a
// one-line or matching error.
const std::string kAuHost = LOWTIDE_AUHOST;
const std::string kVstHost = LOWTIDE_HOST;
const std::string kBundle = LOWTIDE_AU_BUNDLE;
const std::string kVst = LOWTIDE_VST_SO;

using Audio = CommandTest::Audio;
using Result = CommandTest::Result;

// A second and a half of low notes, each channel its own.
Audio bassInput(int channels, int rate)
{
    // At 44100 Hz this is 66150 frames, at 48000 Hz 72000.
    const std::size_t frames = static_cast<std::size_t>(1.5 * rate);
    Audio out{channels, rate, std::vector<float>(frames * channels)};
    for (std::size_t k = 0; k < frames; ++k)
        for (int c = 0; c < channels; ++c) {
            // The time restarts every third of a second, 14700 frames at 44100 Hz, so each note
            // begins at phase zero and full level, and the last of the five is cut off halfway.
            const double t = static_cast<double>(k % (rate / 3)) / rate;
            // Samples are interleaved. Channel 0 gets a 55 Hz tone at level 0.7 and channel 1 a 75
            // Hz tone at 0.4, so mixing up the channels would change the result.
            out.samples[k * channels + c] = static_cast<float>(
                (0.7 - 0.3 * c) * std::exp(-4 * t) * std::sin(6.283185307179586 * (55.0 + 20 * c) * t));
        }
    return out;
}

class AUHostTest : public CommandTest {
protected:
    // The arguments travel as one string, which is why a name with a space is quoted inside it, as
    // 'Slap It' is below.
    Result au(const std::string& args) const { return run(kAuHost, args); }
};

TEST_F(AUHostTest, InfoShowsTheComponentItsParametersPresetsAndView)
{
    const Result r = au("info " + kBundle);
    ASSERT_EQ(r.rc, 0) << r.err;
    // Every text is searched for on its own, so the order and layout of the report are free to
    // change.
    for (const char* expected :
         {"Component: 'aufx' 'Lwtd' 'Brmt' \"Brelmont: Lowtide\"", "Entry: AUPlugEntry", "Version: 1 (the unit answers 1)",
          "Channel configurations: 1-in/1-out, 2-in/2-out", "Parameters: 20", "\"Cabinet Select\"",
          "default 0.5, flags 0xE8000011", "Factory presets: 10", "0  \"Bass Grimsel\"", "9  \"Anesthesia\"",
          "Present preset: -1 \"Untitled\""})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    // The bundle the unit's editor kit located, as the Cocoa UI property gives it.
    char bundle[PATH_MAX];
    // The report gives the resolved path, so symbolic links and relative parts are removed from
    // the expected one too.
    ASSERT_NE(realpath(kBundle.c_str(), bundle), nullptr);
    EXPECT_NE(r.out.find("Cocoa view: BRM_LWT_AUCocoaUI in " + std::string(bundle) + "\n"), std::string::npos) << r.out;
}

TEST_F(AUHostTest, RendersMonoAndStereoFilesAsTheVstHostDoesAtBothRates)
{
    // The four passes reuse the same file names, each one overwriting what the pass before it
    // wrote.
    for (int rate : {44100, 48000}) {
        for (int channels : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, " << channels << " channels");
            const std::string in = path("in.wav");
            write(in, bassInput(channels, rate));
            const Result a = au("render " + kBundle + " " + in + " " + path("au.wav") + " --preset 3 --set 0=0.7");
            ASSERT_EQ(a.rc, 0) << a.err;
            EXPECT_NE(a.out.find("through \"Brelmont: Lowtide\""), std::string::npos) << a.out;
            const Result v = run(kVstHost, "render " + kVst + " " + in + " " + path("vst.wav") + " --program 3 --set 0=0.7");
            ASSERT_EQ(v.rc, 0) << v.err;
            const Audio au = read(path("au.wav")), vst = read(path("vst.wav"));
            EXPECT_EQ(au.channels, channels);
            EXPECT_EQ(au.rate, rate);
            // The samples are compared exactly, without a tolerance: any difference in rate, block
            // handling or order of settings between the two hosts shows up here.
            EXPECT_EQ(au.channel(0), vst.channel(0));
            // The two input channels differ, yet the effect gives the same signal on both outputs.
            if (channels == 2) {
                EXPECT_EQ(au.channel(1), au.channel(0));
            }
        }
    }
    // The built-in bass line at a chosen rate.
    ASSERT_EQ(au("render " + kBundle + " " + path("au.wav") + " --rate 48000").rc, 0);
    // With a single path after the plug-in, that path is the output and the input is the built-in
    // line.
    ASSERT_EQ(run(kVstHost, "render " + kVst + " " + path("vst.wav") + " --rate 48000").rc, 0);
    EXPECT_EQ(read(path("au.wav")).channel(0), read(path("vst.wav")).channel(0));
}

TEST_F(AUHostTest, ASavedStateRendersTheSameSoundWhenRestored)
{
    const std::string state = path("sound.aupreset");
    // Two values are moved away from the preset, so a state that kept just the preset's name or
    // number could not bring this sound back.
    Result r = au("render " + kBundle + " " + path("first.wav") + " --preset 'Slap It' --set 11=0.2 --set 19=0.9"
                  " --save-state " + state);
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string xml = slurp(state);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    EXPECT_NE(xml.find("<string>Slap It</string>"), std::string::npos);
    EXPECT_NE(xml.find("<key>data</key>"), std::string::npos);
    // The four characters read as one big-endian number: 0x61756678 is 1635083896.
    EXPECT_NE(xml.find("<integer>1635083896</integer>"), std::string::npos) << "type 'aufx'";

    // Restoring and saving in one run checks both directions: the sound must match, and the second
    // file must equal the first byte for byte.
    r = au("render " + kBundle + " " + path("again.wav") + " --restore-state " + state + " --save-state "
           + path("again.aupreset"));
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(read(path("again.wav")).samples, read(path("first.wav")).samples);
    EXPECT_EQ(slurp(path("again.aupreset")), xml);

    // Without the state the sound differs; --set after a restore wins.
    ASSERT_EQ(au("render " + kBundle + " " + path("plain.wav")).rc, 0);
    // Guards the comparison above, which would prove nothing if the default sound were the same as
    // the changed one.
    EXPECT_NE(read(path("plain.wav")).samples, read(path("first.wav")).samples);
    ASSERT_EQ(au("render " + kBundle + " " + path("changed.wav") + " --restore-state " + state + " --set 19=0.1").rc, 0);
    EXPECT_NE(read(path("changed.wav")).samples, read(path("first.wav")).samples);
}

TEST_F(AUHostTest, RefusesWhatItCannotDoAndWritesNothing)
{
    std::ofstream(path("garbage.aupreset")) << "hello";
    // A well-formed property list with the expected keys but the codes 1, 2 and 3, so it gets past
    // the parser and is turned down by the unit itself.
    std::ofstream(path("other.aupreset"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>version</key><integer>0</integer>"
           "<key>type</key><integer>1</integer><key>subtype</key><integer>2</integer><key>manufacturer</key>"
           "<integer>3</integer><key>data</key><data></data></dict></plist>";
    write(path("three.wav"), Audio{3, 44100, std::vector<float>(300, 0.1f)});
    const std::string out = path("out.wav");
    // Exit code 1 stands for a well-formed command that could not be carried out, 2 for a command
    // line that is itself wrong. Thus --set 20=0.5 gives 1, because the ids end at 19, while --set
    // x=0.5 gives 2.
    struct Case {
        std::string args;
        int rc;
        const char* message;
    } cases[] = {
        {"render " + path("missing.component") + " " + out, 1, "is not an Audio Unit bundle"},
        {"render " + kBundle + " " + out + " --preset 10", 1, "is not one of the unit's 10 factory presets"},
        {"render " + kBundle + " " + out + " --preset Nope", 1, "unknown preset 'Nope'"},
        {"render " + kBundle + " " + out + " --set 20=0.5", 1, "the unit has no parameter 20"},
        {"render " + kBundle + " " + out + " --set 0=1.5", 1, "--set 0=1.5: parameter 0 takes values from 0 to 1"},
        {"render " + kBundle + " " + out + " --restore-state " + path("missing.aupreset"), 1, "cannot read"},
        {"render " + kBundle + " " + out + " --restore-state " + path("garbage.aupreset"), 1, "is not a property list"},
        {"render " + kBundle + " " + out + " --restore-state " + path("other.aupreset"), 1,
         "the unit refused the state"},
        {"render " + kBundle + " " + path("three.wav") + " " + out, 1, "only mono and stereo input"},
        {"render " + kBundle + " " + out + " --block 0", 2, "--block expects"},
        {"render " + kBundle + " " + out + " --rate fast", 2, "--rate expects"},
        {"render " + kBundle + " " + out + " --set x=0.5", 2, "--set expects ID=VALUE with an integer id"},
        {"render " + kBundle + " " + out + " --preset", 2, "--preset needs a value"},
        {"render " + kBundle + " " + out + " --loud", 2, "unknown option --loud"},
        {"render " + kBundle + " " + path("out.mp9"), 2, "cannot tell the output type"},
        {"render " + kBundle, 2, "render needs BUNDLE"},
    };
    // Listed after the input files are written, so a difference later can come only from the
    // command under test.
    const std::vector<std::string> before = files();
    for (const Case& c : cases) {
        const Result r = au(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("lowtide-auhost: ", 0), 0u) << "one line, in the program's own name: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(files(), before) << c.args;
    }
}

TEST_F(AUHostTest, ABundleThatDoesNotDescribeALoadableComponentIsReported)
{
    const std::string plist = slurp(kBundle + "/Contents/Info.plist");
    // Each row changes one string of the real property list, so each failure has a single cause.
    struct Case {
        std::string from, to;
        const char* message;
    } cases[] = {
        {"<string>AUPlugEntry</string>", "<string>NoSuchEntry</string>", "does not export the entry 'NoSuchEntry'"},
        {"<key>AudioComponents</key>", "<key>Other</key>", "describes no component"},
        {"<string>Brmt</string>", "<string>Brelmont</string>", "must be four characters each"},
        {"<string>LowtideAU</string>", "<string>Missing</string>", "cannot load"},
    };
    for (const Case& c : cases) {
        const std::string b = path("Fake.component");
        // The directory of the previous row has to go first, because mkdir fails on a name that
        // exists.
        std::system(("rm -rf '" + b + "'").c_str());
        ASSERT_EQ(mkdir(b.c_str(), 0755), 0);
        ASSERT_EQ(mkdir((b + "/Contents").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((b + "/Contents/x86_64-linux").c_str(), 0755), 0);
        // The real library is linked in under its usual name, so three of the rows fail because of
        // the edited text and not for want of a library.
        ASSERT_EQ(symlink((kBundle + "/Contents/x86_64-linux/LowtideAU.so").c_str(),
                          (b + "/Contents/x86_64-linux/LowtideAU.so").c_str()),
                  0);
        std::string edited = plist;
        const std::size_t at = edited.find(c.from);
        // If the property list no longer held the text, the edit would have nothing to replace and
        // the row would test nothing.
        ASSERT_NE(at, std::string::npos) << c.from;
        edited.replace(at, c.from.size(), c.to);
        std::ofstream(b + "/Contents/Info.plist") << edited;
        const Result r = au("info " + b);
        EXPECT_EQ(r.rc, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
