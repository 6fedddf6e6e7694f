// The RTAS build's older GUI kit in a real X server: the editor's custom
// controls take a whole click in one call and follow the pointer in a loop
// of their own, reading it from the server, while a user on another
// connection moves it, presses and lets go.

// gtest first: Xlib's macros (None) would break its templates.
#include <gtest/gtest.h>

#include "XGesture.h"

#include "tests/gui/XServerTest.h"
#include "tests/gui/XUser.h"

#include "editor/CMyKickButton.h"
#include "editor/CMyOnOffButton.h"
#include "editor/CMyVerticalSwitch.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CDrawContext.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"
#include "platform/gui/X11PlatformFrame.h"
#include "platform/vst/AudioEffect.h"

#include <X11/keysym.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rtas {
namespace {

VstIntPtr quietHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

class QuietEffect : public AudioEffect {
public:
    QuietEffect() : AudioEffect(quietHost, 1, 20) {}
    void processReplacing(float**, float**, VstInt32) override {}
};

struct Call {
    std::string what;  // "value", "begin" or "end"
    long tag;
    float value;
    bool operator==(const Call& o) const { return what == o.what && tag == o.tag && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Call& c)
{
    return out << "(" << c.what << " " << c.tag << " " << c.value << ")";
}

// The controls' listener, as the editor is: it records what they tell it.
// The counts may be read from the user's thread while a control's loop runs.
class ListeningEditor : public AEffGUIEditor, public CControlListener {
public:
    explicit ListeningEditor(AudioEffect* effect) : AEffGUIEditor(effect) {}

    void valueChanged(CDrawContext* context, CControl* control) override
    {
        calls.push_back({"value", control->getTag(), control->getValue()});
        withoutContext += context == nullptr;
        reports.fetch_add(1);
    }
    void controlBeginEdit(CControl* control) override
    {
        calls.push_back({"begin", control->getTag(), 0.0f});
        begins.fetch_add(1);
    }
    void controlEndEdit(CControl* control) override { calls.push_back({"end", control->getTag(), 0.0f}); }
    long controlModifierClicked(CControl*, long) override { return claimModifierClicks; }
    void idle() override
    {
        idles.fetch_add(1);
        AEffGUIEditor::idle();
    }

    void setFrame(CFrame* f) { frame = f; }
    void clear()
    {
        calls.clear();
        reports.store(0);
        begins.store(0);
    }

    std::vector<Call> calls;
    int withoutContext = 0;
    std::atomic<int> reports{0};
    std::atomic<int> begins{0};
    std::atomic<int> idles{0};
    long claimModifierClicks = 0;
};

// Where the panel stands in the frame: the pointer positions the controls
// read must come in the panel's coordinates.
const CPoint kPanelAt(20, 30);

class OldKitInX : public kit::XServerTest {
protected:
    void SetUp() override
    {
        connect();
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(kit::XUser(display).hasXTest());
        hostWindow = mapHostWindow();
        effect = new QuietEffect;
        editor = new ListeningEditor(effect);
        frame = new CFrame(CRect(0, 0, 560, 240), reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow)),
                           editor);
        editor->setFrame(frame);
        CViewContainer* panel =
            new CViewContainer(CRect(kPanelAt.h, kPanelAt.v, kPanelAt.h + 520, kPanelAt.v + 200), frame);
        frame->addView(panel);
        // The panel's controls of the same kinds and places; no images needed.
        boost = new CMyVerticalSwitch(CRect(66, 11, 102, 61), editor, 1, 2, 50, 2, nullptr, CPoint(0, 0));
        cabinet = new CMyVerticalSwitch(CRect(426, 101, 462, 151), editor, 19, 3, 50, 3, nullptr, CPoint(0, 0));
        bright = new CMyOnOffButton(CRect(306, 16, 326, 36), editor, 6, nullptr, 0);
        about = new CMyKickButton(CRect(465, 68, 513, 79), editor, 34, 11, nullptr, CPoint(0, 0));
        // The kit's own knob and fader, as the panel builds its others.
        knob = new CAnimKnob(CRect(150, 100, 200, 150), editor, 2, 76, 50, nullptr, CPoint(0, 0));
        slider = new CVerticalSlider(CRect(250, 60, 270, 160), editor, 11, 60, 140, nullptr, nullptr, CPoint(0, 0));
        for (CControl* c : std::vector<CControl*>{boost, cabinet, bright, about, knob, slider}) {
            c->setDefaultValue(1.0f);
            panel->addView(c);
        }
        x11 = dynamic_cast<X11PlatformFrame*>(frame->getPlatformFrame());
        ASSERT_NE(x11, nullptr);
        ASSERT_TRUE(idleUntil([this] { frame->idle(); }, [this] { return x11->isOnScreen(); }, 2));
    }

    void TearDown() override
    {
        delete frame;
        delete effect;  // and with it the editor
        if (display && hostWindow)
            XDestroyWindow(display, hostWindow);
        disconnect();
    }

    // A gesture of the user's while this thread idles the frame, as a host does.
    void gesture(const std::function<void(Hand&)>& g)
    {
        editor->clear();
        perform(server->name(), hostWindow, [this] { frame->idle(); }, g);
    }

    // The host window's point at (dx, dy) from the control's top left corner.
    static CPoint at(const CControl* c, long dx, long dy)
    {
        const CRect& r = c->getViewSize();
        return CPoint(kPanelAt.h + r.left + dx, kPanelAt.v + r.top + dy);
    }
    static CPoint centre(const CControl* c) { return at(c, c->getWidth() / 2, c->getHeight() / 2); }
    static void moveTo(Hand& hand, const CPoint& p) { hand.moveTo(static_cast<int>(p.h), static_cast<int>(p.v)); }

    void settle(CControl* c, float value)
    {
        c->setValue(value);
        frame->idle();
    }

    Window hostWindow = 0;
    QuietEffect* effect = nullptr;
    ListeningEditor* editor = nullptr;
    CFrame* frame = nullptr;
    X11PlatformFrame* x11 = nullptr;
    CMyVerticalSwitch* boost = nullptr;
    CMyVerticalSwitch* cabinet = nullptr;
    CMyOnOffButton* bright = nullptr;
    CMyKickButton* about = nullptr;
    CAnimKnob* knob = nullptr;
    CVerticalSlider* slider = nullptr;
};

struct SwitchCase {
    long positions;
    long offset;  // from the switch's top
    float value;
};

// Offsets as the panels' switches (50 pixels high) divide them.
const SwitchCase kSwitchPresses[] = {
    {2, 0, 1.0f}, {2, 24, 1.0f}, {2, 25, 0.0f}, {2, 49, 0.0f}, {3, 0, 1.0f},
    {3, 16, 1.0f}, {3, 17, 0.5f}, {3, 33, 0.5f}, {3, 34, 0.0f}, {3, 49, 0.0f},
};

TEST_F(OldKitInX, APressOnASwitchGivesItsPositionCountedFromTheBottomInsideOneEdit)
{
    for (const SwitchCase& c : kSwitchPresses) {
        SCOPED_TRACE(::testing::Message() << c.positions << " positions, offset " << c.offset);
        CMyVerticalSwitch* s = c.positions == 2 ? boost : cabinet;
        settle(s, c.value == 1.0f ? 0.0f : 1.0f);
        const CPoint p = at(s, 18, c.offset);
        gesture([&](Hand& hand) {
            moveTo(hand, p);
            hand.press();
            EXPECT_TRUE(hand.waitFor([&] { return editor->reports.load() >= 1; }));
            hand.release();
        });
        EXPECT_EQ(s->getValue(), c.value);
        EXPECT_EQ(editor->calls, (std::vector<Call>{{"begin", s->getTag(), 0.0f},
                                                    {"value", s->getTag(), c.value},
                                                    {"end", s->getTag(), 0.0f}}));
    }
    EXPECT_EQ(editor->withoutContext, 0) << "the listener hears of each change with the click's context";
}

// The switch follows the pointer anywhere while the button is held, with
// one report per change of position, and ends at the top or the bottom.
TEST_F(OldKitInX, DraggingASwitchFarAboveAndBelowEndsAtItsEnds)
{
    struct Drag {
        CMyVerticalSwitch* s;
        float start;
        long pressAt;
        std::vector<std::pair<long, float>> moves;  // window y offsets from the top, and the value each gives
    };
    // -2000 and 2000 lie beyond the screen: the pointer stops at its edges.
    const Drag drags[] = {
        {cabinet, 0.0f, 45, {{-2000, 1.0f}, {25, 0.5f}, {2000, 0.0f}, {10, 1.0f}}},
        {boost, 1.0f, 5, {{2000, 0.0f}, {-2000, 1.0f}, {30, 0.0f}}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(::testing::Message() << "tag " << d.s->getTag());
        settle(d.s, d.start);
        gesture([&](Hand& hand) {
            moveTo(hand, at(d.s, 18, d.pressAt));
            hand.press();
            // Pressed where it already stands: the edit begins, nothing is reported.
            EXPECT_TRUE(hand.waitFor([&] { return editor->begins.load() == 1; }));
            for (const auto& m : d.moves) {
                moveTo(hand, at(d.s, 18, m.first));
                EXPECT_TRUE(hand.waitFor([&] { return d.s->getValue() == m.second; })) << "to " << m.first;
            }
            hand.release();
        });
        std::vector<Call> expected = {{"begin", d.s->getTag(), 0.0f}};
        for (const auto& m : d.moves)
            expected.push_back({"value", d.s->getTag(), m.second});
        expected.push_back({"end", d.s->getTag(), 0.0f});
        EXPECT_EQ(editor->calls, expected);
    }
}

// Command with exactly the left button: the default (1.0, the top end of a
// fader), not inverted on a switch, and the control does not follow.
TEST_F(OldKitInX, ACommandClickSetsAKnobASliderOrASwitchToItsDefaultAndDoesNotFollow)
{
    struct Case {
        const char* what;
        CControl* control;
        long pressAt, moveTo;  // y offsets from the control's top
    };
    const Case cases[] = {
        {"switch", cabinet, 45, 25},
        {"knob", knob, 25, 5},
        {"slider", slider, 90, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settle(c.control, 0.0f);
        const long dx = c.control->getWidth() / 2;
        gesture([&](Hand& hand) {
            hand.key(XK_Control_L, true);
            moveTo(hand, at(c.control, dx, c.pressAt));
            hand.press();
            EXPECT_TRUE(hand.waitFor([&] { return editor->reports.load() >= 1; }));
            moveTo(hand, at(c.control, dx, c.moveTo));
            EXPECT_TRUE(hand.waitForIdles(3));
            hand.release();
            hand.key(XK_Control_L, false);
        });
        EXPECT_EQ(c.control->getValue(), 1.0f) << "the default";
        EXPECT_EQ(editor->calls, (std::vector<Call>{{"value", c.control->getTag(), 1.0f}})) << "no edit around it";
    }
}

// The filter lets a modified left press through when the listener does not
// claim it; the kick button then takes only exactly the left button, so the
// press does nothing more, command included.
TEST_F(OldKitInX, AModifiedLeftPressOnTheKickButtonDoesNothing)
{
    for (KeySym key : {XK_Shift_L, XK_Control_L, XK_Alt_L}) {
        SCOPED_TRACE(XKeysymToString(key));
        for (float entry : {0.0f, 1.0f}) {
            settle(about, entry);
            gesture([&](Hand& hand) {
                hand.key(key, true);
                moveTo(hand, centre(about));
                hand.press();
                EXPECT_TRUE(hand.waitForIdles(3));
                hand.release();
                EXPECT_TRUE(hand.waitForIdles(3));
                hand.key(key, false);
            });
            EXPECT_EQ(about->getValue(), entry);
            EXPECT_TRUE(editor->calls.empty());
        }
    }
}

// The parameter reads on from 0.5, and so does this toggle: a held value
// from 0.5 up turns off.
TEST_F(OldKitInX, TheOnOffButtonTurnsOffFromOneHalfUp)
{
    const float cases[][2] = {{0.0f, 1.0f}, {0.3f, 1.0f}, {0.49f, 1.0f}, {0.5f, 0.0f},
                              {0.7f, 0.0f}, {0.99f, 0.0f}, {1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        settle(bright, c[0]);
        gesture([&](Hand& hand) {
            moveTo(hand, centre(bright));
            hand.press();
            EXPECT_TRUE(hand.waitFor([&] { return editor->reports.load() >= 1; }));
            hand.release();
        });
        EXPECT_EQ(bright->getValue(), c[1]);
        EXPECT_EQ(editor->calls,
                  (std::vector<Call>{{"begin", 6, 0.0f}, {"value", 6, c[1]}, {"end", 6, 0.0f}}));
    }
}

// Pressed while the mouse is inside, as it was outside; one report after
// the release, wherever the mouse is then, and no edit. The value stays as
// it was at the release.
TEST_F(OldKitInX, TheKickButtonReportsOnceAfterTheReleaseWhereverTheMouseIs)
{
    struct Case {
        float entry;
        bool releasedInside;
        float reported;
    };
    const Case cases[] = {{0.0f, true, 1.0f}, {0.0f, false, 0.0f}, {1.0f, true, 0.0f}, {1.0f, false, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.entry << (c.releasedInside ? ", inside" : ", outside"));
        settle(about, c.entry);
        int reportsWhileHeld = -1;
        gesture([&](Hand& hand) {
            moveTo(hand, centre(about));
            hand.press();
            const float pressed = c.entry == 0.0f ? 1.0f : 0.0f;
            EXPECT_TRUE(hand.waitFor([&] { return about->getValue() == pressed; }));
            if (!c.releasedInside) {
                moveTo(hand, at(about, -200, 80));
                EXPECT_TRUE(hand.waitFor([&] { return about->getValue() == c.entry; }));
            }
            reportsWhileHeld = editor->reports.load();
            hand.release();
            EXPECT_TRUE(hand.waitFor([&] { return editor->reports.load() >= 1; }));
        });
        EXPECT_EQ(reportsWhileHeld, 0);
        EXPECT_EQ(editor->calls, (std::vector<Call>{{"value", 34, c.reported}}));
        EXPECT_EQ(about->getValue(), c.reported);
    }
}

TEST_F(OldKitInX, PressesTheFilterSwallowsChangeNothing)
{
    struct Press {
        const char* what;
        unsigned int button;
        KeySym key;
        long claim;
    };
    const Press presses[] = {
        {"right button", 3, 0, 0},
        {"middle button", 2, 0, 0},
        {"shift-click the listener claims", 1, XK_Shift_L, 1},
    };
    for (const Press& p : presses) {
        editor->claimModifierClicks = p.claim;
        for (CControl* c : std::vector<CControl*>{boost, cabinet, bright, about}) {
            SCOPED_TRACE(::testing::Message() << p.what << " on tag " << c->getTag());
            settle(c, 0.5f);
            gesture([&](Hand& hand) {
                if (p.key)
                    hand.key(p.key, true);
                moveTo(hand, at(c, 3, 3));
                hand.press(p.button);
                // No loop may start: the idles go on.
                EXPECT_TRUE(hand.waitForIdles(3));
                hand.release(p.button);
                if (p.key)
                    hand.key(p.key, false);
            });
            EXPECT_EQ(c->getValue(), 0.5f);
            EXPECT_TRUE(editor->calls.empty());
        }
    }
    editor->claimModifierClicks = 0;

    // A control that takes no mouse ignores a left press handed to it
    // directly, as well as one the panel would give it.
    cairo_t* cr = cairo_create(frame->getBackBuffer());
    CDrawContext context(cr, frame->getPlatformFrame());
    for (CControl* c : std::vector<CControl*>{boost, cabinet, bright, about}) {
        SCOPED_TRACE(c->getTag());
        settle(c, 0.5f);
        editor->clear();
        c->setMouseEnabled(false);
        CPoint where(c->getViewSize().left + 3, c->getViewSize().top + 3);
        c->mouse(&context, where, kLButton);
        gesture([&](Hand& hand) {
            moveTo(hand, at(c, 3, 3));
            hand.press();
            EXPECT_TRUE(hand.waitForIdles(3));
            hand.release();
        });
        EXPECT_EQ(c->getValue(), 0.5f);
        EXPECT_TRUE(editor->calls.empty());
        c->setMouseEnabled(true);
    }
    cairo_destroy(cr);
}

// A click whose buttons are -1 takes the buttons held now: none, and the
// press is no left press; the left button held, and it is.
TEST_F(OldKitInX, ButtonsMinusOneAreTheButtonsHeldNow)
{
    kit::XUser user(display);
    const CPoint inFrame = centre(bright);
    settle(bright, 0.0f);
    frame->click(inFrame, -1);
    EXPECT_TRUE(editor->calls.empty());

    // Held away from the frame, where no window takes the press.
    user.moveTo(DefaultRootWindow(display), 1000, 700);
    user.button(1, true);
    user.sync();
    frame->click(inFrame, -1);
    user.button(1, false);
    user.sync();
    EXPECT_EQ(bright->getValue(), 1.0f);
    EXPECT_EQ(editor->calls, (std::vector<Call>{{"begin", 6, 0.0f}, {"value", 6, 1.0f}, {"end", 6, 0.0f}}));
}

// A click the host hands over through mouse(x, y) while a press on the
// frame's window waits in the queue: the control's loop idles the editor,
// and that idle must not start a second click inside the first.
TEST_F(OldKitInX, AClickHandedOverByTheHostStartsNoClickInsideIt)
{
    settle(cabinet, 0.0f);
    const CPoint p = at(cabinet, 18, 5);
    std::atomic<bool> pressed(false);
    bool handedOver = false;
    editor->clear();
    perform(
        server->name(), hostWindow,
        [&] {
            if (!pressed.load())
                return;  // the press stays queued until the host hands the click over
            if (!handedOver) {
                handedOver = true;
                editor->mouse(p.h, p.v);
            } else {
                frame->idle();
            }
        },
        [&](Hand& hand) {
            moveTo(hand, p);
            hand.press();
            pressed.store(true);
            EXPECT_TRUE(hand.waitFor([&] { return editor->begins.load() >= 1; }));
            // Two of the loop's idles: the queued press has had its chance.
            const int before = editor->idles.load();
            EXPECT_TRUE(hand.waitFor([&] { return editor->idles.load() >= before + 2; }));
            hand.release();
        });
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(cabinet->getValue(), 1.0f);
    int depth = 0, deepest = 0;
    for (const Call& c : editor->calls) {
        if (c.what == "begin")
            deepest = std::max(deepest, ++depth);
        else if (c.what == "end")
            --depth;
    }
    EXPECT_EQ(deepest, 1) << "calls: " << ::testing::PrintToString(editor->calls);
    EXPECT_EQ(depth, 0);
}

}  // namespace
}  // namespace rtas
