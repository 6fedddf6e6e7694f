// The built LowtideRTAS module's editor in its plug-in window, as an RTAS
// host on Linux opens it: a real X11 window of the size the custom view
// asks for, the editor inside it, idled, asked to draw and handed clicks by
// the host, and the user's pointer sent through XTest on a connection of
// its own. What the window shows is compared with the same editor drawn
// offscreen in this process.

#include "RTASEditorFixture.h"
#include "RTASModule.h"
#include "XGesture.h"

#include "tests/gui/XServerTest.h"
#include "tests/gui/XUser.h"

#include "editor/CMyKickButton.h"
#include "platform/gui/CVerticalSlider.h"

#include <X11/Xutil.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace rtas {
namespace {

// The host's record, with counts that the user's thread may read while the
// plug-in reports on the user-interface thread.
class WatchedHost : public RecordingHost {
public:
    void ControlChanged(IEffectProcess* p, std::int32_t control, double value) override
    {
        RecordingHost::ControlChanged(p, control, value);
        lastValue.store(value);
        count.fetch_add(1);
    }
    void ControlTouched(IEffectProcess* p, std::int32_t control) override
    {
        RecordingHost::ControlTouched(p, control);
        count.fetch_add(1);
    }
    void ControlReleased(IEffectProcess* p, std::int32_t control) override
    {
        RecordingHost::ControlReleased(p, control);
        count.fetch_add(1);
    }
    void clear()
    {
        events.clear();
        count.store(0);
        lastValue.store(-1.0);
    }

    std::atomic<int> count{0};
    std::atomic<double> lastValue{-1.0};
};

class RTASWindow : public kit::XServerTest {
protected:
    void SetUp() override
    {
        connect();
        ASSERT_NE(display, nullptr);
        user.reset(new kit::XUser(display));
        ASSERT_TRUE(user->hasXTest());
        ASSERT_NE(module.handle, nullptr) << module.error;
        group = module.newPlugIn();
        ASSERT_NE(group, nullptr);
        process.reset(group->GetEffectType(0)->CreateProcess(&host, 44100.0));
        ASSERT_NE(process, nullptr);
        view = process->GetCustomView();
        ASSERT_NE(view, nullptr);

        // The plug-in window, of the size the view asks for.
        std::int16_t left = -1, top = -1, right = -1, bottom = -1;
        view->GetRect(&left, &top, &right, &bottom);
        width = right - left;
        height = bottom - top;
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        window = mapHostWindow(static_cast<unsigned>(width), static_cast<unsigned>(height));
    }

    void TearDown() override
    {
        process.reset();
        if (group)
            module.closePlugIn(group);
        user.reset();
        if (display && window)
            XDestroyWindow(display, window);
        disconnect();
    }

    void* windowId() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

    std::vector<Window> editorWindows()
    {
        Window root, parent, *list = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parent, &list, &count);
        std::vector<Window> out(list, list + count);
        if (list)
            XFree(list);
        return out;
    }

    std::vector<std::uint32_t> shown() { return user->pixels(window, width, height); }

    // Idles the view as a host does until the window shows expected; at most 10 s.
    ::testing::AssertionResult showsSoon(const std::vector<std::uint32_t>& expected, bool idle = true)
    {
        std::vector<std::uint32_t> now;
        const auto idleView = [&] {
            if (idle)
                view->Idle();
        };
        if (idleUntil(idleView, [&] { return (now = shown()) == expected; }, 5))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << kit::pixelDifference(now, expected, width);
    }

    void open()
    {
        ASSERT_TRUE(view->Open(windowId()));
        ASSERT_TRUE(showsSoon(editorPixels({})));
    }

    void gesture(const std::function<void(Hand&)>& g)
    {
        host.clear();
        perform(server->name(), window, [this] { view->Idle(); }, g);
    }

    RTASModule module;
    WatchedHost host;
    IPlugInGroup* group = nullptr;
    ProcessPtr process;
    IPlugInView* view = nullptr;
    std::unique_ptr<kit::XUser> user;
    Window window = 0;
    int width = 0;
    int height = 0;
};

TEST_F(RTASWindow, TheEditorFillsAPlugInWindowOf517By182)
{
    EXPECT_EQ(width, 517);
    EXPECT_EQ(height, 182);
    open();
    const std::vector<Window> inside = editorWindows();
    ASSERT_EQ(inside.size(), 1u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, inside[0], &a));
    EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), (std::vector<int>{0, 0, 517, 182}));
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_TRUE(kit::writePng(shown(), width, height, std::string(LOWTIDE_PICTURE_DIR) + "/rtas-window.png"));
}

// What the user does in the editor reaches the host as the touch of control
// index + 1, its changes and its release; the process keeps the new value.
TEST_F(RTASWindow, TheEditorsChangesReachTheHostAsTouchChangeAndReleaseOfControlIndexPlusOne)
{
    open();
    InProcessEditor views;
    const CRect band2 = static_cast<CVerticalSlider*>(views.editor->getParamControl(12))->getHandleRect(0.8194f);
    const int band2x = 281;
    const int band2y = static_cast<int>(band2.top) + 2;

    struct Case {
        const char* what;
        std::int32_t control;
        float value;  // what the control ends at
        std::function<void(Hand&)> gesture;
    };
    const Case cases[] = {
        {"press the boost switch's top half", 2, 1.0f,
         [](Hand& h) {
             h.moveTo(84, 16);
             h.press();
             h.release();
         }},
        {"drag the cabinet switch from the top through the middle to the bottom", 20, 0.0f,
         [this](Hand& h) {
             h.moveTo(444, 106);
             h.press();
             EXPECT_TRUE(h.waitFor([this] { return host.count.load() >= 1; }));
             h.moveTo(444, 126);
             EXPECT_TRUE(h.waitFor([this] { return host.lastValue.load() == 0.5; }));
             h.moveTo(444, 300);
             EXPECT_TRUE(h.waitFor([this] { return host.lastValue.load() == 0.0; }));
             h.release();
         }},
        {"turn Bright off", 7, 0.0f,
         [](Hand& h) {
             h.moveTo(316, 26);
             h.press();
             h.release();
         }},
        // 200 pixels span the knob's range; program 0 has Gain at 0.405.
        {"drag Gain up by 40 pixels", 1, 0.405f + 40.0f / 200.0f,
         [this](Hand& h) {
             h.moveTo(41, 36);
             h.press();
             EXPECT_TRUE(h.waitFor([this] { return host.count.load() >= 1; }));
             h.moveTo(41, -4);
             EXPECT_TRUE(h.waitFor([this] { return host.lastValue.load() == double(0.405f + 40.0f / 200.0f); }));
             h.release();
         }},
        // The handle travels 72 pixels; program 0 has the band at 0.8194.
        {"drag EQ band 2's handle down by 36 pixels", 13, 0.8194f - 36.0f / 72.0f,
         [&](Hand& h) {
             h.moveTo(band2x, band2y);
             h.press();
             EXPECT_TRUE(h.waitFor([this] { return host.count.load() >= 1; }));
             h.moveTo(band2x, band2y + 36);
             EXPECT_TRUE(h.waitFor([this] { return host.lastValue.load() == double(0.8194f - 36.0f / 72.0f); }));
             h.release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gesture(c.gesture);
        const std::vector<RecordingHost::Event>& e = host.events;
        ASSERT_GE(e.size(), 3u);
        EXPECT_EQ(e.front().kind, RecordingHost::touched);
        EXPECT_EQ(e.back().kind, RecordingHost::released);
        for (const RecordingHost::Event& x : e) {
            EXPECT_EQ(x.control, c.control);
            EXPECT_EQ(x.process, process.get());
        }
        for (std::size_t k = 1; k + 1 < e.size(); ++k)
            EXPECT_EQ(e[k].kind, RecordingHost::changed);
        EXPECT_EQ(e[e.size() - 2].value, double(c.value));
        EXPECT_EQ(process->GetControlValue(c.control), double(c.value));
    }
}

TEST_F(RTASWindow, TheAboutPanelShowsOnePointTwoAndTheBackButtonReturns)
{
    open();
    gesture([](Hand& h) {
        h.moveTo(489, 73);
        h.press();
        h.release();
    });
    EXPECT_TRUE(showsSoon(editorPixels({}, true)));
    EXPECT_TRUE(kit::writePng(shown(), width, height, std::string(LOWTIDE_PICTURE_DIR) + "/rtas-about.png"));
    EXPECT_TRUE(host.events.empty()) << "the panel buttons are no host controls";

    gesture([](Hand& h) {
        h.moveTo(477, 16);
        h.press();
        h.release();
    });
    // The older kit's kick button keeps the value of its release: the About
    // button, released inside, still shows its pressed image.
    InProcessEditor oracle;
    oracle.editor->getAboutButton()->setValue(1.0f);
    EXPECT_TRUE(showsSoon(oracle.pixels()));
    EXPECT_TRUE(host.events.empty());
}

// The drawing of a region the host asks for comes at once, before any idle,
// and only for that region.
TEST_F(RTASWindow, ADrawRequestRedrawsItsRectangle)
{
    open();
    const std::vector<std::uint32_t> panel = shown();
    const std::vector<Window> inside = editorWindows();
    ASSERT_EQ(inside.size(), 1u);
    GC gc = XCreateGC(display, inside[0], 0, nullptr);
    XSetForeground(display, gc, 0xff00ff);
    XFillRectangle(display, inside[0], gc, 10, 10, 100, 50);
    XFillRectangle(display, inside[0], gc, 300, 100, 100, 50);
    XFreeGC(display, gc);
    XSync(display, False);

    view->Draw(0, 0, 200, 90);
    std::vector<std::uint32_t> expected = panel;
    for (int y = 100; y < 150; ++y)
        for (int x = 300; x < 400; ++x)
            expected[static_cast<std::size_t>(y * width + x)] = 0xff00ff;
    EXPECT_TRUE(showsSoon(expected, false));
    view->Draw(0, 0, 517, 182);
    EXPECT_TRUE(showsSoon(panel, false));
}

// A click the host itself received goes to the control under it with the
// buttons held now.
TEST_F(RTASWindow, AHostsClickTakesTheButtonsHeldNow)
{
    open();
    host.clear();
    view->Mouse(316, 26);
    EXPECT_TRUE(host.events.empty()) << "no button held: no press";
    EXPECT_EQ(process->GetControlValue(7), 1.0);

    // Held away from the plug-in window, where no window takes the press.
    user->moveTo(DefaultRootWindow(display), 1000, 700);
    user->button(1, true);
    user->sync();
    view->Mouse(316, 26);
    user->button(1, false);
    user->sync();
    EXPECT_EQ(host.events, (std::vector<RecordingHost::Event>{{RecordingHost::touched, process.get(), 7, 0.0},
                                                              {RecordingHost::changed, process.get(), 7, 0.0},
                                                              {RecordingHost::released, process.get(), 7, 0.0}}));
    EXPECT_TRUE(showsSoon(editorPixels({{6, 0.0f}})));
}

// The host's own control changes show at the next idle; closing the window
// takes the editor out, and opening it again shows the values of then.
TEST_F(RTASWindow, TheEditorFollowsTheHostAndClosesAndOpensAgain)
{
    open();
    process->SetControlValue(1, 0.9);
    process->SetControlValue(20, 0.5);
    EXPECT_TRUE(showsSoon(editorPixels({{0, 0.9f}, {19, 0.5f}})));

    view->Close();
    EXPECT_TRUE(editorWindows().empty());
    view->Close();
    view->Idle();
    process->SetControlValue(9, 0.2);

    ASSERT_TRUE(view->Open(windowId()));
    EXPECT_EQ(editorWindows().size(), 1u);
    EXPECT_TRUE(showsSoon(editorPixels({{0, 0.9f}, {19, 0.5f}, {8, 0.2f}})));

    // An instance removed with its window open takes its editor along.
    process.reset();
    EXPECT_TRUE(editorWindows().empty());
}

}  // namespace
}  // namespace rtas
