// The kit in a real X server: a frame opened as the child of a host's window,
// driven by pointer and key events that the XTest extension makes the server
// send, and screenshots of the window compared with the offscreen rendering
// of the same views.

#include "KitFixture.h"
#include "PanelLayout.h"
#include "XUser.h"
#include "XServerTest.h"

#include "platform/gui/X11PlatformFrame.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace kit {
namespace {

// Two X connections take part: `host` belongs to the test, which plays both the plug-in host and
// the user, and x11->getDisplay() belongs to the frame. The server does not order the requests of
// one against those of the other, so the helpers below call XSync before they look at a result. A
// test opens a frame, adds its views, calls waitUntilShown, and then sends events or takes
// screenshots.
class RealX : public XServerTest {
protected:
    void SetUp() override
    {
        connect();
        host = display;
        // A failed ASSERT in connect() returns from connect() alone, so this check is what stops
        // SetUp when there is no connection.
        ASSERT_NE(host, nullptr);
        user.reset(new XUser(host));
        ASSERT_TRUE(user->hasXTest()) << "XTest";
        hostWindow = mapHostWindow();
        hostOpcodes().clear();
        hostIndices().clear();
        // The images the build drew.
        const std::string resources = LOWTIDE_IMAGE_DIR;
        // The bundle is named by its root, so the tail is cut off:
        // "/b/Kit.bundle/Contents/Resources" gives "/b/Kit.bundle".
        VSTGUI::gBundleRef = new CBundle(resources.substr(0, resources.rfind("/Contents/Resources")));
        effect = new StubEffect;
        editor = new RecordingEditor(effect);
    }

    void TearDown() override
    {
        // The frame goes first: it was built with a pointer to editor, and closeFrame still calls
        // editor->setFrame. A test that has already closed its frame may pass here again.
        closeFrame();
        delete effect;
        if (VSTGUI::gBundleRef) {
            VSTGUI::gBundleRef->forget();
            VSTGUI::gBundleRef = nullptr;
        }
        // XUser holds a plain pointer to the connection, so it is dropped before disconnect()
        // closes it.
        user.reset();
        if (host && hostWindow)
            XDestroyWindow(host, hostWindow);
        disconnect();
        // The knob mode is static and outlives the test; without this, a test that chose
        // kLinearMode would change how knobs behave in the next one.
        AEffGUIEditor::setKnobMode(kCircularMode);
    }

    void openFrame(const CRect& size)
    {
        // An X window id is an integer, but the frame takes its parent as a pointer. Going through
        // uintptr_t first gives the integer the width of a pointer.
        frame = new CFrame(size, reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)), editor);
        editor->setFrame(frame);
        x11 = dynamic_cast<X11PlatformFrame*>(frame->getPlatformFrame());
        ASSERT_NE(x11, nullptr);
        ASSERT_NE(x11->getWindow(), 0u);
    }

    void closeFrame()
    {
        // Deleting null does nothing, so closeFrame may run twice, once in a test and again in
        // TearDown. x11 was obtained from the frame and is cleared with it.
        delete frame;
        frame = nullptr;
        x11 = nullptr;
        if (editor)
            editor->setFrame(nullptr);
    }

    // Idles the frame, as a host does, until cond holds; at most 10 s.
    bool idleUntil(const std::function<bool()>& cond)
    {
        // The frame idles before cond is tested, so cond sees what that idle took in; the 2 is the
        // pause in milliseconds between rounds.
        return XServerTest::idleUntil([this] { frame->idle(); }, cond, 2);
    }

    void waitUntilShown()
    {
        ASSERT_TRUE(idleUntil([this] { return x11->isOnScreen(); })) << "never exposed";
        // One more idle after the exposure, then a round trip, so that what was drawn has reached
        // the server before anything is read back over `host`.
        frame->idle();
        XSync(x11->getDisplay(), False);
    }

    // Enough idles to take in the events the server has sent.
    void settle()
    {
        // The events are queued for the kit's connection once the server has
        // handled the requests; a round trip on it proves they have arrived.
        XSync(x11->getDisplay(), False);
        frame->idle();
        frame->idle();
        // Pushes what the two idles drew to the server, so that a screenshot taken next contains
        // it.
        XSync(x11->getDisplay(), False);
    }
    // XUser::act syncs `host` before it calls settle, so the server has already turned the fake
    // input into events when settle makes its round trip on the frame's connection.
    void send(const std::function<void()>& events) { user->act(events, [this] { settle(); }); }
    void moveTo(int x, int y) { user->moveTo(hostWindow, x, y); }
    void button(unsigned int number, bool down) { user->button(number, down); }
    void key(KeySym sym, bool down) { user->key(sym, down); }
    void click(int x, int y, unsigned int number = 1, std::vector<KeySym> modifiers = {})
    {
        user->click(hostWindow, x, y, [this] { settle(); }, number, modifiers);
    }

    // 0xRRGGBB of the host window's pixels.
    std::vector<std::uint32_t> screenshot(int width, int height)
    {
        // The drawing went out on the frame's connection and the pixels are read on `host`;
        // without this the read could overtake the drawing.
        XSync(x11->getDisplay(), False);
        return user->pixels(hostWindow, width, height);
    }

    static std::vector<std::uint32_t> pixelsOf(cairo_surface_t* s) { return surfacePixels(s); }

    // Keeps a screenshot for a person to look at, beside the test.
    static void writeScreenshot(const std::vector<std::uint32_t>& pixels, int width, int height, const char* name)
    {
        EXPECT_TRUE(writePng(pixels, width, height, std::string(LOWTIDE_PICTURE_DIR) + "/" + name));
    }

    static std::string difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width)
    {
        return pixelDifference(a, b, width);
    }

    // The same pointer as the inherited display, which disconnect() closes; it is not closed
    // separately.
    Display* host = nullptr;
    std::unique_ptr<XUser> user;
    // Zero means there is no window left for TearDown to destroy.
    Window hostWindow = 0;
    StubEffect* effect = nullptr;
    RecordingEditor* editor = nullptr;
    CFrame* frame = nullptr;
    // Borrowed from frame, and valid until closeFrame.
    X11PlatformFrame* x11 = nullptr;
};

TEST_F(RealX, TheFrameIsAChildWindowOfTheHostsWindow)
{
    openFrame(CRect(0, 0, 517, 182));
    waitUntilShown();
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    ASSERT_TRUE(XQueryTree(host, hostWindow, &root, &parent, &children, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(children[0], x11->getWindow());
    XWindowAttributes own, theirs;
    ASSERT_TRUE(XGetWindowAttributes(host, children[0], &own));
    ASSERT_TRUE(XGetWindowAttributes(host, hostWindow, &theirs));
    // Xlib allocates the list for the caller, and the second XQueryTree below overwrites the
    // pointer, so it is freed here.
    XFree(children);
    // Positions are relative to the parent: the host's window is at (40, 60) on the screen, yet
    // its child must report (0, 0).
    EXPECT_EQ(own.x, 0);
    EXPECT_EQ(own.y, 0);
    EXPECT_EQ(own.width, 517);
    EXPECT_EQ(own.height, 182);
    EXPECT_EQ(own.map_state, IsViewable);
    EXPECT_EQ(XVisualIDFromVisual(own.visual), XVisualIDFromVisual(theirs.visual));
    EXPECT_EQ(own.depth, theirs.depth);
    closeFrame();
    ASSERT_TRUE(XQueryTree(host, hostWindow, &root, &parent, &children, &count));
    EXPECT_EQ(count, 0u) << "closing takes the window away";
    if (children)
        XFree(children);
}

// The position and the button mask exactly as the handler received them.
struct Press {
    CCoord h, v;
    long buttons;
};

// A control that records the presses it gets.
class PressProbe : public CControl {
public:
    explicit PressProbe(const CRect& size) : CControl(size) {}
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        downs.push_back({where.h, where.v, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override
    {
        ups.push_back({where.h, where.v, buttons});
        return kMouseEventHandled;
    }
    std::vector<Press> downs;
    std::vector<Press> ups;
};

TEST_F(RealX, PointerEventsReachTheControlUnderThePointerWithButtonsAndModifiers)
{
    openFrame(CRect(0, 0, 300, 200));
    CViewContainer* panel = new CViewContainer(CRect(0, 0, 300, 200), frame);
    frame->addView(panel);
    // Probes 0 and 1 share their rows, 0 and 2 their columns, with gaps between them, so a mistake
    // in one coordinate alone can show up as a press on the wrong probe or on none.
    PressProbe* probes[] = {new PressProbe(CRect(10, 10, 60, 60)), new PressProbe(CRect(100, 10, 150, 60)),
                            new PressProbe(CRect(10, 100, 60, 150))};
    for (PressProbe* p : probes)
        panel->addView(p);
    waitUntilShown();

    struct Case {
        int probe;
        unsigned int button;
        std::vector<KeySym> keys;
        long buttons;
    };
    // X numbers the buttons 1 left, 2 middle and 3 right. The last member is the mask expected at
    // the press and again at the release; Super has to arrive as kApple.
    const Case cases[] = {
        {0, 1, {}, kLButton},
        {0, 1, {XK_Control_L}, kLButton | kControl},
        {1, 1, {XK_Shift_L}, kLButton | kShift},
        {1, 1, {XK_Alt_L}, kLButton | kAlt},
        {2, 1, {XK_Super_L}, kLButton | kApple},
        {2, 3, {}, kRButton},
        {0, 2, {}, kMButton},
        {1, 1, {XK_Control_L, XK_Shift_L}, kLButton | kControl | kShift},
        {2, 3, {XK_Control_L}, kRButton | kControl},
    };
    for (const Case& c : cases) {
        // The same probes serve all the cases, so presses left from the previous case would spoil
        // the counts.
        for (PressProbe* p : probes) {
            p->downs.clear();
            p->ups.clear();
        }
        const CRect& r = probes[c.probe]->getViewSize();
        // The offsets differ so that swapped axes are noticed: on probe 0 the click is at (17,
        // 19). The expected position is in the frame's coordinates, not relative to the probe.
        click(static_cast<int>(r.left + 7), static_cast<int>(r.top + 9), c.button, c.keys);
        for (int i = 0; i < 3; ++i) {
            PressProbe* p = probes[i];
            if (i != c.probe) {
                EXPECT_TRUE(p->downs.empty()) << "probe " << i << " for a press on " << c.probe;
                continue;
            }
            ASSERT_EQ(p->downs.size(), 1u) << "button " << c.button << " buttons " << c.buttons;
            EXPECT_EQ(p->downs[0].h, r.left + 7);
            EXPECT_EQ(p->downs[0].v, r.top + 9);
            EXPECT_EQ(p->downs[0].buttons, c.buttons) << "button " << c.button;
            ASSERT_EQ(p->ups.size(), 1u);
            // X reports the state just before an event, so a release still includes its own
            // button. XUser::click lets go of the keys after the button, so the modifiers are
            // still in the mask too.
            EXPECT_EQ(p->ups[0].buttons, c.buttons) << "the released button and the modifiers";
        }
    }
}

TEST_F(RealX, ControlsFollowRealEventsAndTheWindowShowsWhatOffscreenRenderingShows)
{
    // In linear mode the length of the drag decides the value, which makes the result below
    // computable.
    AEffGUIEditor::setKnobMode(kLinearMode);
    const CRect all(0, 0, 517, 182);
    openFrame(all);
    const std::vector<float> values = {0.405f, 0.0f, 0.785f, 0.815f, 0.55f, 0.84f, 1.0f, 1.0f, 0.74f, 0.0f, 0.43f,
                                       1.0f,   0.82f, 0.82f, 0.54f, 0.38f, 0.42f, 0.68f, 0.71f, 0.42f, 1.0f};
    std::vector<CControl*> shown;
    CViewContainer* panel = buildMainPanel(frame, editor, values, shown);
    frame->addView(panel);
    waitUntilShown();

    // A frame without a parent window, holding the same panel with the same values, gives the
    // expected pixels in its back buffer.
    CFrame offscreen(all, nullptr, nullptr);
    std::vector<CControl*> reference;
    offscreen.addView(buildMainPanel(&offscreen, nullptr, values, reference));
    offscreen.idle();
    // Compared once before any input, so that a difference found at the end comes from the events.
    EXPECT_EQ(difference(screenshot(517, 182), pixelsOf(offscreen.getBackBuffer()), 517), "");

    // Gain (row 0, centre 41, 36): dragged up 50 pixels.
    send([&] {
        moveTo(41, 36);
        button(1, true);
    });
    // The pointer passes 30, 19, 8, -3 and -14, which is 50 pixels above the press at 36. The last
    // two lie above the window; they still arrive because X grabs the pointer for the pressed
    // window until the release.
    for (int v = 30; v >= -14; v -= 11)
        send([&] { moveTo(41, v); });
    send([&] { button(1, false); });
    // 50 pixels add 0.25, that is 0.005 a pixel, so the knob ends at 0.655.
    EXPECT_NEAR(shown[0]->getValue(), 0.405f + 0.25f, 1e-6);
    // Bass (row 2): Control and the left button set the default.
    click(131, 36, 1, {XK_Control_L});
    EXPECT_EQ(shown[2]->getValue(), 1.0f);
    // Bright (row 6) toggles off; the cabinet selector (row 20) goes to its bottom position.
    click(316, 26);
    EXPECT_EQ(shown[6]->getValue(), 0.0f);
    click(444, 101 + 45);
    EXPECT_EQ(shown[20]->getValue(), 1.0f);
    // The About button (row 21) reports 1 then 0 for a click inside.
    editor->calls.clear();
    click(489, 73);
    EXPECT_EQ(editor->reportedValues(), (std::vector<float>{1.0f, 0.0f}));
    // Every gesture reached the host with its tag.
    std::vector<VstInt32> edits;
    // The log has been growing since SetUp and holds other calls too, so the begin and end of
    // edits are picked out. Opcode times 100 plus index puts both into one number.
    for (std::size_t i = 0; i < hostOpcodes().size(); ++i)
        if (hostOpcodes()[i] == audioMasterBeginEdit || hostOpcodes()[i] == audioMasterEndEdit)
            edits.push_back(hostOpcodes()[i] * 100 + hostIndices()[i]);
    // Begin is 43 and end is 44, so 4302 and 4402 bracket the edit of tag 2. Tags are not row
    // numbers: row 20 reports tag 19, and row 21 reports tag 34.
    EXPECT_EQ(edits, (std::vector<VstInt32>{4300, 4400, 4302, 4402, 4306, 4406, 4319, 4419, 4334, 4434}));

    // The reference gets the final values without any events, so equal pixels mean that the
    // window's partial redraws left nothing stale.
    for (std::size_t i = 0; i < shown.size(); ++i)
        reference[i]->setValue(shown[i]->getValue());
    offscreen.idle();
    frame->idle();
    const std::vector<std::uint32_t> after = screenshot(517, 182);
    EXPECT_EQ(difference(after, pixelsOf(offscreen.getBackBuffer()), 517), "");
    writeScreenshot(after, 517, 182, "x11-window-after-clicks.png");
}

TEST_F(RealX, UncoveredPartsAreRedrawnFromTheBackBuffer)
{
    const CRect all(0, 0, 517, 182);
    openFrame(all);
    std::vector<CControl*> shown;
    frame->addView(buildMainPanel(frame, editor, {0.3f, 1.0f, 0.6f}, shown));
    waitUntilShown();
    const std::vector<std::uint32_t> before = screenshot(517, 182);

    // Another window over it, then gone again.
    Window cover = XCreateSimpleWindow(host, DefaultRootWindow(host), 90, 80, 300, 120, 0, 0, 0xff00ff);
    // The cover spans (50, 20) to (350, 140) in the host window's coordinates. Its magenta would
    // remain in the screenshot wherever the frame failed to redraw.
    XMapRaised(host, cover);
    XSync(host, False);
    frame->idle();
    XDestroyWindow(host, cover);
    XSync(host, False);
    // The sync on `host` makes the server remove the cover and send the Expose events; this one
    // brings them into the frame's queue before the idle that has to answer them.
    XSync(x11->getDisplay(), False);
    frame->idle();
    EXPECT_EQ(difference(screenshot(517, 182), before, 517), "");
}

TEST_F(RealX, AHostThatDestroysItsWindowFirstDoesNotBringTheProcessDown)
{
    openFrame(CRect(0, 0, 517, 182));
    std::vector<CControl*> shown;
    frame->addView(buildMainPanel(frame, editor, {}, shown));
    waitUntilShown();
    // Destroying a window destroys its children, so the frame is left with a dead id. X answers
    // requests on such an id with an error, and Xlib's default handler for it exits the process;
    // reaching the end is therefore the result being tested.
    XDestroyWindow(host, hostWindow);
    // Keeps TearDown from destroying the same window again.
    hostWindow = 0;
    XSync(host, False);
    // Drawing into and destroying a window that is gone.
    frame->setDirty(true);
    frame->idle();
    shown[0]->invalid();
    closeFrame();
    SUCCEED();
}

TEST_F(RealX, AnInvalidParentIdGivesAFrameThatDrawsNowhere)
{
    // Built here and not by openFrame, which asserts that a window was made.
    frame = new CFrame(CRect(0, 0, 100, 100), reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7ffffff0)), editor);
    editor->setFrame(frame);
    x11 = dynamic_cast<X11PlatformFrame*>(frame->getPlatformFrame());
    ASSERT_NE(x11, nullptr);
    EXPECT_EQ(x11->getWindow(), 0u);
    // An idle has to cope with a frame whose window is 0.
    frame->idle();
    EXPECT_FALSE(x11->isOnScreen());
    closeFrame();
}

}  // namespace
}  // namespace kit
