// lowtide-host edit as a user runs it, in an X server of the test's own: the
// screenshot it writes, a third party's editor, and a session in which the
// user drags a control, switches panels and closes the window.

#include "tests/editor/EditorFixture.h"
#include "tests/gui/XUser.h"
#include "tests/gui/XServerTest.h"
#include "tests/support/BackgroundCommand.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kHost = LOWTIDE_HOST;
const std::string kOurs = LOWTIDE_VST_SO;
const std::string kLsp = "/usr/lib/vst/lsp-plugins/compressor-stereo.so";

// Owns the cairo surface of one PNG. Cairo reports a file it cannot load through the surface's
// status and not with a null pointer, so ok() has to be checked before the size or the pixels mean
// anything.
struct Png {
    explicit Png(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface); }
    bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    cairo_surface_t* surface;
};

// lowtide-host running in the background, its output in files. Fontconfig's
// caches, which the editor's text fills, outlive any program that draws text;
// in a sanitized build they are no finding of ours.
class Session : public BackgroundCommand {
public:
    Session(const std::string& dir, const std::vector<std::string>& args)
        : BackgroundCommand(kHost, dir, args, "leak:libfontconfig.so\n")
    {
    }
    // The window id of its first line, once it is there; 0 after 10 s.
    Window window() const
    {
        // A first line of "Editor window 0x1a00003, ..." yields 0x1a00003. An empty line or
        // another text converts no field, and the result is 0, which no X window has as its id.
        unsigned long id = 0;
        return std::sscanf(firstLine().c_str(), "Editor window 0x%lx", &id) == 1 ? id : 0;
    }
};

class EditCommand : public kit::XServerTest {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it chose over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/lowtide-edit-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        connect();
    }
    void TearDown() override
    {
        disconnect();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    // Runs to the end; returns the exit status.
    int run(const std::vector<std::string>& args, std::string* out = nullptr)
    {
        Session s(dir, args);
        const int rc = s.wait();
        if (out)
            *out = s.output();
        // Checked here for every caller: a run that exits with 0 but complains on stderr fails its
        // test too.
        EXPECT_EQ(s.errors(), "");
        return rc;
    }

    // Looks for the window among the root's direct children. Asking about the window itself would
    // raise a BadWindow error once it is destroyed, which is just the case the tests want to see.
    bool exists(Window w)
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
        bool found = false;
        for (unsigned int i = 0; i < count; ++i)
            found = found || children[i] == w;
        if (children)
            XFree(children);
        return found;
    }

    // A failed query gives -1, so it cannot be taken for a window without children, which gives 0.
    int childrenOf(Window w)
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return -1;
        if (children)
            XFree(children);
        return static_cast<int>(count);
    }

    // As a window manager's close button does.
    void askToClose(Window w)
    {
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events that client selected. Format 32 means the payload is read from
        // data.l, as longs.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        // Xlib buffers requests; without this the message could still sit in the test's own queue
        // while the test waits for the command to exit.
        XSync(display, False);
    }

    std::string dir;
};

// The command's picture is compared pixel by pixel with one drawn in this process from the same
// program's parameters. Program 8 is chosen once by number and once by name, and program 4 with
// the --program= spelling, so these ways of naming a program have to lead to the same drawing.
TEST_F(EditCommand, TheScreenshotIsWhatOurEditorDrawsForTheProgram)
{
    struct Case {
        std::vector<std::string> program;
        int index;
    };
    const Case cases[] = {{{}, 0}, {{"--program", "8"}, 8}, {{"--program", "Crunchy Bass"}, 8}, {{"--program=4"}, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const std::string png = dir + "/editor.png";
        std::vector<std::string> args = {"edit", kOurs};
        args.insert(args.end(), c.program.begin(), c.program.end());
        args.insert(args.end(), {"--screenshot", png, "--after", "300"});
        std::string out;
        ASSERT_EQ(run(args, &out), 0);
        int w = 0, h = 0;
        editor::imageSize(128, w, h);
        EXPECT_NE(out.find(std::to_string(w) + " x " + std::to_string(h) + " pixels\n"), std::string::npos) << out;

        Png shot(png);
        ASSERT_TRUE(shot.ok());
        ASSERT_EQ(shot.width(), w);
        ASSERT_EQ(shot.height(), h);
        editor::BuildBundle bundle;
        // The expected values come from the effect itself, loaded with the program of this case,
        // so a change to a program's values needs no change here.
        Effect effect(VstHost::callback);
        effect.setProgram(c.index);
        std::vector<float> values;
        for (VstInt32 i = 0; i < 20; ++i)
            values.push_back(effect.getParameter(i));
        const editor::OffscreenEditor expected(values, false);
        EXPECT_EQ(kit::pixelDifference(kit::surfacePixels(shot.surface), expected.pixels, w), "");
        // Every case writes to the same path. With the old picture gone, a run that writes none
        // cannot pass on the one before.
        unlink(png.c_str());
    }
}

TEST_F(EditCommand, OpensAThirdPartysEditor)
{
    if (access(kLsp.c_str(), R_OK) != 0)
        GTEST_SKIP() << kLsp << " is not installed (Debian package lsp-plugins-vst)";
    if (sizeof(void*) != 8)
        GTEST_SKIP() << "the installed plug-in is x86_64 and a 32-bit host cannot load it";
    const std::string png = dir + "/lsp.png";
    std::string out;
    ASSERT_EQ(run({"edit", kLsp, "--screenshot", png, "--after", "2000"}, &out), 0);
    int w = 0, h = 0;
    // %*x reads the window id without storing it, so two conversions are counted, not three.
    ASSERT_EQ(std::sscanf(out.c_str(), "Editor window 0x%*x, %d x %d pixels", &w, &h), 2) << out;
    Png shot(png);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), w);
    EXPECT_EQ(shot.height(), h);
    // Its own drawing, not an empty window: many colours.
    std::vector<std::uint32_t> px = kit::surfacePixels(shot.surface);
    // Sorting brings equal pixels together, and unique then leaves one of each: the distance to
    // its result is the number of distinct colours.
    std::sort(px.begin(), px.end());
    EXPECT_GT(std::unique(px.begin(), px.end()) - px.begin(), 100);
}

TEST_F(EditCommand, SizesTheWindowAsTheEditorAsksAndClosesTheEditorBeforeThePlugIn)
{
    const std::string log = dir + "/calls";
    // Set only around the run: the command inherits the variable and the plug-in it loads writes
    // its calls there.
    setenv("FAKE_PLUGIN_LOG", log.c_str(), 1);
    const std::string png = dir + "/fake.png";
    std::string out;
    const int rc = run({"edit", std::string(FIXTURES_DIR) + "/fake_with_editor.so", "--screenshot", png, "--after", "300"},
                       &out);
    unsetenv("FAKE_PLUGIN_LOG");
    ASSERT_EQ(rc, 0);
    // No size before it opens; once open, its rectangle; then the size it asks the host for.
    EXPECT_NE(out.find(", 300 x 200 pixels\n"), std::string::npos) << out;
    Png shot(png);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), 320);
    EXPECT_EQ(shot.height(), 240);
    EXPECT_EQ(BackgroundCommand::slurp(log),
              "open 0\nrate 44100\nblock 512\nmains 1\nedit-open 1\nsize-window 1\nedit-idle 0\n"
              "edit-close 0\nmains 0\nclose 0\n");
}

TEST_F(EditCommand, PrintsWhatTheEditorReportsUntilTheWindowIsClosed)
{
    Session session(dir, {"edit", kOurs});
    const Window window = session.window();
    ASSERT_NE(window, 0u) << session.errors();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &a));
    EXPECT_EQ(a.map_state, IsViewable);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(display, window, &name));
    EXPECT_STREQ(name, "Lowtide");
    XFree(name);
    // The editor's own window may appear later than ours, so this polls for at most 500 times 10
    // ms, or 5 s.
    for (int i = 0; i < 500 && childrenOf(window) != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(childrenOf(window), 1) << "the editor's window inside ours";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    kit::XUser user(display);
    // One action a step: the pause lets the command handle a press or move before the next one
    // arrives.
    auto step = [&](const std::function<void()>& f) {
        f();
        user.sync();
        // Two of the command's idles.
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
    };
    // Gain dragged up 40 pixels (the window is at the screen's top), then the About button.
    step([&] { user.moveTo(window, 41, 56); });
    step([&] { user.button(1, true); });
    step([&] { user.moveTo(window, 41, 36); });
    step([&] { user.moveTo(window, 41, 16); });
    step([&] { user.button(1, false); });
    step([&] { user.moveTo(window, 489, 73); });
    step([&] { user.button(1, true); });
    step([&] { user.button(1, false); });
    askToClose(window);
    EXPECT_EQ(session.wait(), 0) << session.errors();
    EXPECT_FALSE(exists(window));

    std::istringstream lines(session.output());
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);)
        got.push_back(line);
    // Six lines are the least that make sense: the window, begin, one automate, end, and the pair
    // for 34.
    ASSERT_GE(got.size(), 6u) << session.output();
    EXPECT_EQ(got[0].find("Editor window 0x"), 0u);
    EXPECT_EQ(got[1], "begin edit 0 \"Gain\"");
    for (std::size_t i = 2; i + 3 < got.size(); ++i)
        EXPECT_EQ(got[i].find("automate 0 \"Gain\" "), 0u) << got[i];
    EXPECT_EQ(got[got.size() - 3], "end edit 0 \"Gain\"");
    EXPECT_EQ(got[got.size() - 2], "begin edit 34");
    EXPECT_EQ(got[got.size() - 1], "end edit 34");
    // Program 0's gain of 0.405, 40 pixels up: 0.605, shown as percent.
    EXPECT_EQ(got[got.size() - 4], "automate 0 \"Gain\" 0.605 (60.50 amount)");
    EXPECT_EQ(session.errors(), "");
}

TEST_F(EditCommand, AnInterruptClosesEditorAndPlugInInOrder)
{
    const std::string log = dir + "/calls";
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(signal);
        // Otherwise the log of the signal before could satisfy the check for this one.
        unlink(log.c_str());
        setenv("FAKE_PLUGIN_LOG", log.c_str(), 1);
        Session session(dir, {"edit", std::string(FIXTURES_DIR) + "/fake_with_editor.so"});
        unsetenv("FAKE_PLUGIN_LOG");
        // Waiting for the window line first means the signal arrives when there is an editor to
        // close.
        const Window window = session.window();
        ASSERT_NE(window, 0u) << session.errors();
        kill(session.id(), signal);
        EXPECT_EQ(session.wait(), 0) << session.errors();
        EXPECT_FALSE(exists(window));
        const std::string calls = BackgroundCommand::slurp(log);
        const std::string end = "edit-close 0\nmains 0\nclose 0\n";
        // Only the end of the log is compared, so the calls before the signal do not matter. A log
        // shorter than `end` would make the subtraction below wrap round and substr throw, hence
        // this check first.
        ASSERT_GE(calls.size(), end.size()) << calls;
        EXPECT_EQ(calls.substr(calls.size() - end.size()), end) << calls;
    }
}

}  // namespace
