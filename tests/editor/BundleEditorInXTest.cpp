// The built bundle's editor in a real X server, driven as a Linux host drives
// it: the shared object loaded through its entry point, the editor opened in
// a window of the host's by window id and idled through the dispatcher, and
// a user's pointer and keys sent through XTest. What the window shows is
// compared with the same editor drawn offscreen in this process.

#include "EditorFixture.h"

#include "tests/gui/XUser.h"
#include "tests/gui/XServerTest.h"
#include "tests/support/AllocationCounter.h"

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"
#include "platform/vst/VstLibrary.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

namespace editor {
namespace {

using kit::XUser;

class BundleEditorInX : public kit::XServerTest {
protected:
    void SetUp() override
    {
        connect();
        ASSERT_NE(display, nullptr);
        user.reset(new XUser(display));
        ASSERT_TRUE(user->hasXTest());
        hostWindow = mapHostWindow();
        std::string error;
        ASSERT_TRUE(library.open(LOWTIDE_VST_SO, error)) << error;
        library.leaveLoaded();
        fx = VstClient(host.create(library.entry()));
        ASSERT_TRUE(fx);
        fx.open();
        fx.setSampleRate(44100.0f);
        fx.setBlockSize(512);
        fx.resume();
    }

    void TearDown() override
    {
        if (fx) {
            fx.closeEditor();
            fx.suspend();
            fx.close();
        }
        user.reset();
        if (display && hostWindow)
            XDestroyWindow(display, hostWindow);
        disconnect();
    }

    void* windowId() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)); }

    void openEditor()
    {
        ASSERT_TRUE(fx.editorRect(rect));
        ASSERT_EQ(fx.dispatch(effEditOpen, 0, 0, windowId()), 1);
        ASSERT_TRUE(idleUntil([this] { return children() == 1; })) << "no window of the editor's";
    }

    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }

    int children() const { return XServerTest::children(hostWindow); }

    // Idles the editor every few milliseconds, as a host does, until cond
    // holds; at most 10 s.
    bool idleUntil(const std::function<bool()>& cond)
    {
        return XServerTest::idleUntil([this] { fx.idleEditor(); }, cond, 5);
    }

    // The idles that take in what the user did.
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            fx.idleEditor();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void click(int x, int y, std::vector<KeySym> keys = {})
    {
        user->click(hostWindow, x, y, [this] { settle(); }, 1, keys);
    }
    void drag(int x, int y, int toX, int toY)
    {
        user->drag(hostWindow, x, y, toX, toY, [this] { settle(); });
    }

    std::vector<std::uint32_t> shown() { return user->pixels(hostWindow, width(), height()); }
    std::vector<float> parameters() const
    {
        std::vector<float> values;
        for (VstInt32 i = 0; i < fx.effect()->numParams; ++i)
            values.push_back(fx.getParameter(i));
        return values;
    }
    // The window shows what the editor draws offscreen for the effect's
    // current values; the editor's drawing reaches the server on its own
    // connection, so this waits for it, without idling.
    ::testing::AssertionResult showsTheEditor(bool about = false)
    {
        const OffscreenEditor expected(parameters(), fx.getParameter(22) != 0.0f, about);
        std::string difference;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            difference = kit::pixelDifference(shown(), expected.pixels, expected.width);
            if (difference.empty())
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return ::testing::AssertionFailure() << difference;
    }

    // The gestures and automations the host was told of, in order, as
    // opcode * 100 + index, and the automated values.
    struct Report {
        std::vector<VstInt32> edits;
        std::vector<float> values;
    };
    Report reports()
    {
        Report r;
        for (const VstHost::Call& c : host.calls()) {
            if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterEndEdit || c.opcode == audioMasterAutomate)
                r.edits.push_back(c.opcode * 100 + c.index);
            if (c.opcode == audioMasterAutomate)
                r.values.push_back(c.opt);
        }
        return r;
    }

    void processLoud()
    {
        std::vector<float> in = loudBassNote(4096), left(4096), right(4096);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        fx.processReplacing(ins, outs, 4096);
    }

    // The images, for the pixels the window should show.
    BuildBundle bundle;
    std::unique_ptr<XUser> user;
    Window hostWindow = 0;
    VstLibrary library;
    VstHost host;
    VstClient fx;
    ERect rect{};
};

TEST_F(BundleEditorInX, TheRectangleIsTheMainPanelsImageAndOpenShowsTheMainPanel)
{
    int w = 0, h = 0;
    imageSize(128, w, h);
    ASSERT_TRUE(fx.editorRect(rect));
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(width(), w);
    EXPECT_EQ(height(), h);
    openEditor();
    EXPECT_TRUE(showsTheEditor());
    EXPECT_TRUE(kit::writePng(shown(), width(), height(), std::string(LOWTIDE_PICTURE_DIR) + "/bundle-editor.png"));
}

TEST_F(BundleEditorInX, DraggingAKnobAndASliderAutomatesTheirParameters)
{
    openEditor();
    host.clear();
    // Gain: 50 pixels up in the linear knob mode is a quarter of the range.
    const float gain = fx.getParameter(0);
    drag(41, 36, 41, -14);
    Report r = reports();
    ASSERT_GE(r.edits.size(), 3u);
    EXPECT_EQ(r.edits.front(), 4300);
    EXPECT_EQ(r.edits.back(), 4400);
    for (std::size_t i = 1; i + 1 < r.edits.size(); ++i)
        EXPECT_EQ(r.edits[i], 0) << "automation of parameter 0 between begin and end";
    // To a few float steps: the kit adds the dragged distance's share in floats.
    EXPECT_NEAR(r.values.back(), gain + 0.25f, 1e-5f);
    EXPECT_EQ(fx.getParameter(0), r.values.back());
    for (std::size_t i = 1; i < r.values.size(); ++i)
        EXPECT_GT(r.values[i], r.values[i - 1]) << "up raises it";

    // EQ band 3: its handle dragged 18 pixels down, a quarter of its travel of 72.
    host.clear();
    const float band = fx.getParameter(13);
    const int handleTop = 78 + static_cast<int>((1.0f - band) * 72.0f);
    drag(301, handleTop + 2, 301, handleTop + 20);
    r = reports();
    ASSERT_GE(r.edits.size(), 3u);
    EXPECT_EQ(r.edits.front(), 4313);
    EXPECT_EQ(r.edits.back(), 4413);
    EXPECT_NEAR(fx.getParameter(13), band - 0.25f, 1e-5f);
    EXPECT_EQ(r.values.back(), fx.getParameter(13));
    EXPECT_TRUE(showsTheEditor());
}

TEST_F(BundleEditorInX, EverySwitchAndButtonAutomatesItsParameterOnce)
{
    openEditor();
    struct Case {
        int x, y;
        VstInt32 index;
        float value;
    };
    // Program 0 has boost off, the 4x10 cabinet (1) and the three buttons on;
    // value -1 stands for the toggle of an on/off button.
    const Case cases[] = {
        {84, 13, 1, 1.0f},    {84, 59, 1, 0.0f},    {444, 128, 19, 0.5f}, {444, 148, 19, 0.0f},
        {444, 105, 19, 1.0f}, {316, 26, 6, -1.0f},  {316, 46, 7, -1.0f},  {446, 86, 10, -1.0f},
        {316, 26, 6, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "parameter " << c.index << " at " << c.x << "," << c.y);
        const float before = fx.getParameter(c.index);
        const float expected = c.value < 0.0f ? (before != 0.0f ? 0.0f : 1.0f) : c.value;
        ASSERT_NE(before, expected);
        host.clear();
        click(c.x, c.y);
        const Report r = reports();
        EXPECT_EQ(r.edits, (std::vector<VstInt32>{4300 + c.index, c.index, 4400 + c.index}));
        EXPECT_EQ(r.values, std::vector<float>{expected});
        EXPECT_EQ(fx.getParameter(c.index), expected);
    }
    EXPECT_TRUE(showsTheEditor());

    // About and back: only the gestures of their tags reach the host.
    host.clear();
    click(489, 73);
    EXPECT_TRUE(showsTheEditor(true));
    click(477, 16);
    EXPECT_TRUE(showsTheEditor());
    EXPECT_EQ(reports().edits, (std::vector<VstInt32>{4334, 4434, 4335, 4435}));
}

TEST_F(BundleEditorInX, ACommandClickOnAKnobSetsItToOne)
{
    openEditor();
    fx.setParameter(2, 0.2f);
    host.clear();
    click(131, 36, {XK_Control_L});
    EXPECT_EQ(fx.getParameter(2), 1.0f);
    EXPECT_EQ(reports().edits, (std::vector<VstInt32>{4302, 2, 4402}));
    EXPECT_TRUE(showsTheEditor());
}

TEST_F(BundleEditorInX, ALoudBlockLightsTheClipLedAtTheNextIdle)
{
    openEditor();
    ASSERT_TRUE(showsTheEditor());
    const CRect led(436, 41, 456, 61);
    const std::vector<std::uint32_t> off = composed(128, led, 138, 0);
    const std::vector<std::uint32_t> on = composed(128, led, 138, 1);
    auto ledShows = [&](const std::vector<std::uint32_t>& want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            const std::vector<std::uint32_t> all = shown();
            std::vector<std::uint32_t> part;
            for (long y = led.top; y < led.bottom; ++y)
                for (long x = led.left; x < led.right; ++x)
                    part.push_back(all[static_cast<std::size_t>(y * width() + x)]);
            if (part == want)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    };
    EXPECT_TRUE(ledShows(off));
    processLoud();
    ASSERT_EQ(fx.getParameter(22), 1.0f);
    fx.idleEditor();
    EXPECT_TRUE(ledShows(on)) << "one idle after the block";
}

TEST_F(BundleEditorInX, ClosingAndOpeningAgainShowsTheCurrentValues)
{
    openEditor();
    click(489, 73);  // the About panel
    fx.closeEditor();
    EXPECT_EQ(children(), 0) << "closing takes the editor's window away";
    fx.setProgram(7);
    fx.setParameter(5, 0.1f);
    openEditor();
    EXPECT_TRUE(showsTheEditor()) << "the main panel with program 7's values";
    fx.closeEditor();
    EXPECT_EQ(children(), 0);
}

// Host threads set parameters while the editor opens, idles and closes:
// free of data races under ThreadSanitizer, and the editor never shows a
// stale value after the last change.
TEST_F(BundleEditorInX, ParametersSetFromAnotherThreadWhileTheEditorOpensIdlesAndCloses)
{
    std::atomic<bool> done(false);
    std::thread automation([&] {
        for (int r = 0; !done.load(); ++r)
            fx.setParameter(r % 20, static_cast<float>(r % 101) / 100.0f);
    });
    for (int round = 0; round < 12; ++round) {
        fx.dispatch(effEditOpen, 0, 0, windowId());
        for (int i = 0; i < 5; ++i)
            fx.idleEditor();
        fx.closeEditor();
    }
    fx.dispatch(effEditOpen, 0, 0, windowId());
    for (int i = 0; i < 5; ++i)
        fx.idleEditor();
    done.store(true);
    automation.join();
    ASSERT_TRUE(fx.editorRect(rect));
    EXPECT_TRUE(idleUntil([this] { return children() == 1; }));
    // The on/off buttons round what they are sent, while a fresh editor
    // shows a stored value as it is: values they show alike.
    for (VstInt32 i : {6, 7, 10})
        fx.setParameter(i, fx.getParameter(i) >= 0.5f ? 1.0f : 0.0f);
    fx.idleEditor();
    EXPECT_TRUE(showsTheEditor());
}

// An audio thread renders while the user-interface thread opens, idles and
// closes the editor again and again: the audio thread allocates nothing, and
// its output is that of an instance whose editor stays closed.
TEST_F(BundleEditorInX, OpeningIdlingAndClosingAllocateNothingOnTheAudioThreadAndLeaveTheSoundAlone)
{
    const int block = 256, blocks = 400;
    std::vector<float> input = loudBassNote(block * blocks);
    for (std::size_t k = 0; k < input.size(); ++k)
        input[k] *= (k / 5000) % 2 ? 0.3f : 1.0f;
    auto render = [&](VstClient& client, std::vector<float>& out, long* allocations,
                      const std::function<void(int)>& afterBlock) {
        out.assign(input.size(), 0.0f);
        std::vector<float> right(block);
        for (int b = 0; b < blocks; ++b) {
            float* ins[2] = {input.data() + b * block, nullptr};
            float* outs[2] = {out.data() + b * block, right.data()};
            allocation::ThreadCounter counter;
            client.processReplacing(ins, outs, block);
            *allocations += counter.count();
            afterBlock(b);
        }
    };

    // The counter sees what the bundle allocates: a block longer than any
    // before grows the work buffer.
    {
        std::vector<float> in(4096), l(4096), r(4096);
        float* ins[2] = {in.data(), nullptr};
        float* outs[2] = {l.data(), r.data()};
        allocation::ThreadCounter counter;
        fx.processReplacing(ins, outs, 4096);
        EXPECT_GT(counter.count(), 0);
    }

    VstHost quietHost;
    VstClient quiet(quietHost.create(library.entry()));
    ASSERT_TRUE(quiet);
    quiet.open();
    quiet.setSampleRate(44100.0f);
    quiet.setBlockSize(512);
    quiet.resume();
    {
        std::vector<float> in(4096), l(4096), r(4096);
        float* ins[2] = {in.data(), nullptr};
        float* outs[2] = {l.data(), r.data()};
        quiet.processReplacing(ins, outs, 4096);
    }

    std::atomic<int> rendered(0);
    long audioAllocations = 0;
    std::vector<float> withEditor;
    // Paced like a host's audio thread, so that the editor opens many times meanwhile.
    std::thread audio([&] {
        render(fx, withEditor, &audioAllocations, [&](int b) {
            rendered.store(b + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    int openings = 0;
    while (rendered.load() < blocks) {
        fx.dispatch(effEditOpen, 0, 0, windowId());
        for (int i = 0; i < 4; ++i) {
            fx.idleEditor();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fx.closeEditor();
        ++openings;
    }
    audio.join();
    EXPECT_GT(openings, 5);
    EXPECT_EQ(audioAllocations, 0);

    long quietAllocations = 0;
    std::vector<float> without;
    render(quiet, without, &quietAllocations, [](int) {});
    EXPECT_EQ(quietAllocations, 0);
    ASSERT_EQ(withEditor.size(), without.size());
    std::size_t differing = 0;
    for (std::size_t k = 0; k < without.size(); ++k)
        differing += withEditor[k] != without[k];
    EXPECT_EQ(differing, 0u) << "samples differ";
    float peak = 0.0f;
    for (float v : without)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f) << "the amp played";
    quiet.suspend();
    quiet.close();
}

}  // namespace
}  // namespace editor
