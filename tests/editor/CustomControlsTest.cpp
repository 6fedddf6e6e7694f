// The editor's own controls: the click filter, the upside-down switch, the
// kick buttons that switch panels and the on/off toggle, alone and on the
// editor's panels.

#include "EditorFixture.h"

#include "editor/CMyKickButton.h"
#include "editor/CMyOnOffButton.h"
#include "editor/CMyVerticalSwitch.h"
#include "editor/shouldIgnoreMouseDown.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"

namespace editor {
namespace {

// Stands in for whoever a control reports to. It keeps the reported values in order, counts how
// often it is asked about a modifier click, and gives back whatever answer the test has set, so a
// test can tell "not asked" from "asked and declined".
class ModifierListener : public CControlListener {
public:
    void valueChanged(CControl* c) override { reported.push_back(c->getValue()); }
    long controlModifierClicked(CControl*, long) override
    {
        ++asked;
        return answer;
    }
    long answer = 0;
    int asked = 0;
    std::vector<float> reported;
};

TEST(ClickFilter, TakesItsFiveStepsInOrder)
{
    // The expected outcome has two parts: whether the press is ignored, and how often the listener
    // was consulted on the way. The second part shows which step decided, since several steps lead
    // to the same result.
    struct Case {
        const char* why;
        bool enabled;
        bool listener;
        long answer;
        long buttons;
        bool ignored;
        int asked;
    };
    // The steps are: mouse enabled, left button held, listener present, modifier held, listener's
    // answer. Many rows also carry input that a later step would treat differently. The second
    // row, for example, has a listener ready to claim a shift click, yet expects zero questions
    // because the disabled control settles it first. The answers 5 and -1 show that a claim is any
    // nonzero value, not just 1.
    const Case cases[] = {
        {"not mouse-enabled, whatever else", false, true, 0, kLButton, true, 0},
        {"not mouse-enabled, before the listener", false, true, 1, kLButton | kShift, true, 0},
        {"no left button", true, true, 1, kRButton | kShift, true, 0},
        {"no left button, before the listener test", true, false, 0, kMButton, true, 0},
        {"no listener", true, false, 0, kLButton | kControl, false, 0},
        {"no modifier: the listener is not asked", true, true, 1, kLButton, false, 0},
        {"middle button is no modifier", true, true, 1, kLButton | kMButton | kRButton, false, 0},
        {"listener claims a command click", true, true, 1, kLButton | kControl, true, 1},
        {"listener leaves a command click", true, true, 0, kLButton | kControl, false, 1},
        {"shift", true, true, 5, kLButton | kShift, true, 1},
        {"option", true, true, -1, kLButton | kAlt, true, 1},
        {"control", true, true, 1, kLButton | kApple, true, 1},
        {"every modifier", true, true, 0, kLButton | kModifierButtons, false, 1},
    };
    for (const Case& c : cases) {
        // A new listener for each case starts its count at zero, so the expected counts don't
        // depend on the order of the rows.
        ModifierListener listener;
        listener.answer = c.answer;
        CControl control(CRect(0, 0, 10, 10), c.listener ? &listener : nullptr, 3);
        control.setMouseEnabled(c.enabled);
        CPoint where(4, 4);
        const long buttons = c.buttons;
        EXPECT_EQ(shouldIgnoreMouseDown(&control, where, buttons), c.ignored) << c.why;
        EXPECT_EQ(listener.asked, c.asked) << c.why;
        // The filter gets the point as a variable it could write to, so this checks that it leaves
        // the position as it was.
        EXPECT_EQ(where, CPoint(4, 4));
    }
}

// A switch of its own frame, counting its draws.
class CountingSwitch : public CMyVerticalSwitch {
public:
    // The fixed 50 matches the height of the rectangles the tests pass in, which run from 100 to
    // 150. A test that uses another height has to change both together.
    CountingSwitch(const CRect& r, CControlListener* l, long positions)
        : CMyVerticalSwitch(r, l, 1, positions, 50, positions, nullptr, CPoint(0, 0))
    {
    }
    void draw(CDrawContext* c) override
    {
        ++draws;
        CMyVerticalSwitch::draw(c);
    }
    int draws = 0;
};

struct SwitchCase {
    long positions;
    long offset;  // from the switch's top
    float value;
};

// The offsets sit on both sides of each boundary. Three positions over 50 pixels are 16.67 pixels
// each: offset 16 gives 16 * 3 / 50 = 0.96, so position 0 and value 1, while 17 gives 1.02, so
// position 1 and value 0.5. Rounding the height of a position down to 16 would already move offset
// 16 to the middle. Offsets above or below the switch stay at the nearest end.
const SwitchCase kSwitchPositions[] = {
    {2, 0, 1.0f},   {2, 24, 1.0f},  {2, 25, 0.0f},  {2, 49, 0.0f},   {2, -1, 1.0f},  {2, -30, 1.0f},
    {2, -400, 1.0f}, {2, 50, 0.0f}, {2, 400, 0.0f}, {3, 0, 1.0f},    {3, 16, 1.0f},  {3, 17, 0.5f},
    {3, 33, 0.5f},  {3, 34, 0.0f},  {3, 49, 0.0f},  {3, -16, 1.0f},  {3, -17, 1.0f}, {3, -400, 1.0f},
    {3, 60, 0.0f},  {3, 400, 0.0f},
};

TEST(CustomSwitch, PositionsAreCountedFromTheTopAndInverted)
{
    for (const SwitchCase& c : kSwitchPositions) {
        ModifierListener listener;
        CFrame frame(CRect(0, 0, 100, 300), nullptr, nullptr);
        CountingSwitch* s = new CountingSwitch(CRect(10, 100, 46, 150), &listener, c.positions);
        frame.addView(s);  // the frame takes the reference made here
        // Starts from a value that differs from the expected one in each row: 1 when 0 is
        // expected, otherwise 0. Without a change there would be no report for the last check to
        // find.
        s->setValue(c.value == 0.0f ? 1.0f : 0.0f);
        frame.idle();
        CPoint where(20, 100 + c.offset);
        // The move goes straight to the switch with the left button held. No press has to come
        // first for it to take the position.
        EXPECT_EQ(s->onMouseMoved(where, kLButton), kMouseEventHandled);
        EXPECT_EQ(s->getValue(), c.value) << c.positions << " positions, offset " << c.offset;
        EXPECT_EQ(listener.reported, std::vector<float>{c.value});
    }
}

TEST(CustomSwitch, ReportsAndRedrawsOnlyWhenThePositionChanges)
{
    ModifierListener listener;
    CFrame frame(CRect(0, 0, 100, 300), nullptr, nullptr);
    CountingSwitch* s = new CountingSwitch(CRect(10, 100, 46, 150), &listener, 3);
    frame.addView(s);
    // Lets the frame do its pending work before the counter is reset, so that the steps below
    // count only the drawing they cause themselves.
    frame.idle();
    s->draws = 0;

    // Both counts are running totals since the start, not per step. A step that repeats the totals
    // of the one before it expects no report and no redraw.
    struct Step {
        long offset;
        std::size_t reports;
        int draws;
    };
    // The value starts at 0: the bottom position.
    const Step steps[] = {{45, 0, 0}, {34, 0, 0}, {30, 1, 1}, {17, 1, 1}, {20, 1, 1}, {16, 2, 2}, {0, 2, 2},
                          {-50, 2, 2}, {33, 3, 3}, {200, 4, 4}, {40, 4, 4}};
    // Offset 45 is 45 * 3 / 50 = 2.7, position 2, value 0, which the switch already has. Offset 30
    // gives 1.8, position 1, and so the first report, 0.5. There is no idle call between the
    // steps, so the redraw has to happen within the move itself.
    for (const Step& step : steps) {
        CPoint where(20, 100 + step.offset);
        s->onMouseMoved(where, kLButton);
        EXPECT_EQ(listener.reported.size(), step.reports) << "offset " << step.offset;
        EXPECT_EQ(s->draws, step.draws) << "offset " << step.offset;
    }
    EXPECT_EQ(listener.reported, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));

    // Without the left button a move changes nothing.
    CPoint top(20, 100);
    // With the left button held, the top would give 1. The value is 0 after the last step, so a
    // move wrongly acted on would show.
    EXPECT_EQ(s->onMouseMoved(top, kRButton), kMouseEventHandled);
    EXPECT_EQ(s->getValue(), 0.0f);
    EXPECT_EQ(listener.reported.size(), 4u);
}

// The editor's panels, driven by presses as the frame receives them.
using EditorControls = EditorTest;

TEST_F(EditorControls, PressesWithoutTheLeftButtonAreSwallowedAndChangeNothing)
{
    open();
    std::vector<CControl*> custom = {control(1), control(19), control(6), control(7), control(10),
                                     editor->getAboutButton()};
    // The set covers another button alone, another button with a modifier, and a modifier with no
    // button at all. The casts give the list a single element type, which the braced loop needs.
    for (long buttons : {long(kRButton), long(kMButton), long(kRButton | kControl), long(kShift)}) {
        for (CControl* c : custom) {
            SCOPED_TRACE(::testing::Message() << "tag " << c->getTag() << " buttons " << buttons);
            // Brings the control to a settled state and empties the host's log, as the checks
            // below expect neither a dirty control nor a single host call.
            editor->idle();
            host.clear();
            const float before = c->getValue();
            CPoint at = centreOf(c);
            // Tried twice: directly, to see the return value that tells the frame to send no moves
            // or release, and then through the frame, as a real click would arrive.
            EXPECT_EQ(c->onMouseDown(at, buttons), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
            click(at.h, at.v, buttons);
            EXPECT_EQ(c->getValue(), before);
            EXPECT_FALSE(c->isDirty());
            EXPECT_TRUE(host.calls().empty());
            // The About button is among the controls, so the main page must still be the one on
            // show.
            EXPECT_EQ(frame()->getView(0), editor->getMainPage());
        }
    }
    // Nor does a left press on a control that takes no mouse.
    control(6)->setMouseEnabled(false);
    CPoint at = centreOf(control(6));
    // The log was last emptied in the final round of the loop, so this also confirms that nothing
    // has reached the host since.
    EXPECT_EQ(control(6)->onMouseDown(at, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(EditorControls, SwitchPressesSetTheirParameterWithBeginAndEndOfTheEdit)
{
    open();
    // The top is the switch's upper edge in frame coordinates. Added to an offset from the shared
    // table, it gives the point to press.
    struct Row {
        VstInt32 index;
        long top;
        long positions;
    };
    for (const Row& row : {Row{1, 11, 2}, Row{19, 101, 3}}) {
        for (const SwitchCase& c : kSwitchPositions) {
            // Keeps the rows made for this switch's number of positions, which leaves four for
            // parameter 1 and six for parameter 19.
            if (c.positions != row.positions || c.offset < 0 || c.offset >= 50)  // presses land inside
                continue;
            SCOPED_TRACE(::testing::Message() << "parameter " << row.index << ", offset " << c.offset);
            // Begins at a different value so that the press has a change to report. A press on the
            // current position sends no automation, and the gesture check below would fail.
            effect->setParameter(row.index, c.value == 0.0f ? 1.0f : 0.0f);
            editor->idle();
            host.clear();
            const long x = centreOf(control(row.index)).h;
            press(x, row.top + c.offset);
            release(x, row.top + c.offset);
            EXPECT_EQ(effect->getParameter(row.index), c.value);
            EXPECT_EQ(control(row.index)->getValue(), c.value);
            EXPECT_TRUE(toldOneGesture(row.index, c.value));
        }
    }
}

TEST_F(EditorControls, DraggingTheCabinetSwitchReportsOncePerPosition)
{
    open();
    effect->setParameter(19, 0.0f);
    editor->idle();
    host.clear();
    const long x = centreOf(control(19)).h;
    // Offset 45 is already the bottom position, so this press opens the edit without automating
    // anything.
    press(x, 101 + 45);  // bottom: 0, unchanged
    // The values along the way are 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1, 0.5 and 0, which makes four
    // changes. Offsets -200 and 300 lie outside the switch, yet it goes on following the pointer
    // until the release.
    for (long offset : {40, 35, 30, 20, 17, 10, 0, -200, 5, 25, 300})
        drag(x, 101 + offset);
    release(x, 401);
    EXPECT_EQ(hostCalls(audioMasterAutomate),
              (std::vector<std::pair<VstInt32, float>>{{19, 0.5f}, {19, 1.0f}, {19, 0.5f}, {19, 0.0f}}));
    EXPECT_EQ(host.count(audioMasterBeginEdit), 1u);
    EXPECT_EQ(host.count(audioMasterEndEdit), 1u);
}

TEST_F(EditorControls, ACommandClickSetsKnobsSlidersAndSwitchesToOne)
{
    open();
    // Starting each parameter at 0 makes the jump to 1 a real change, so exactly one automation
    // call is due.
    for (VstInt32 index : {0, 2, 3, 4, 5, 8, 9, 11, 14, 17, 18, 1, 19}) {
        SCOPED_TRACE(index);
        effect->setParameter(index, 0.0f);
        host.clear();
        // At the bottom of the control, where a plain press on a switch or slider gives 0.
        const CRect& r = control(index)->getViewSize();
        const CPoint at(centreOf(control(index)).h, r.bottom - 2);
        press(at.h, at.v, kLButton | kControl);
        drag(at.h, at.v + 40, kLButton | kControl);
        release(at.h, at.v + 40, kLButton | kControl);
        EXPECT_EQ(effect->getParameter(index), 1.0f);
        EXPECT_EQ(control(index)->getValue(), 1.0f);
        EXPECT_TRUE(toldOneGesture(index, 1.0f)) << "the drag is not followed";
    }
    // Elsewhere command does nothing of the kind: the on/off button toggles,
    // the About button works as a plain press, the LED takes no clicks.
    effect->setParameter(6, 1.0f);
    // The parameter was just set to 1, so a result of 0 tells a toggle from a click that sets the
    // control to one.
    click(316, 26, kLButton | kControl);
    EXPECT_EQ(effect->getParameter(6), 0.0f);
    host.clear();
    click(445, 50, kLButton | kControl);
    EXPECT_TRUE(host.calls().empty());
    // Comes last because it replaces the main page, where the other controls of this test are.
    click(489, 73, kLButton | kControl);
    EXPECT_EQ(frame()->getView(0), editor->getAboutPage());
}

TEST_F(EditorControls, KickButtonsSwitchPanelsOnReleaseInsideOrOutside)
{
    open();
    struct Case {
        CControl* button;
        CPoint releaseAt;
        CViewContainer* shown;
    };
    CControl* about = editor->getAboutButton();
    CControl* back = editor->getBackButton();
    // The rows depend on their order: each button is reachable only on the panel that the row
    // before it has shown. The first two release on the button, the last two well away from it.
    const Case cases[] = {
        {about, centreOf(about), editor->getAboutPage()}, {back, centreOf(back), editor->getMainPage()},
        {about, CPoint(100, 150), editor->getAboutPage()}, {back, CPoint(5, 5), editor->getMainPage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tag " << c.button->getTag() << " released at " << c.releaseAt.h);
        host.clear();
        const CPoint at = centreOf(c.button);
        press(at.h, at.v);
        // The button holds 1 only while pressed. After the release it is back at 0, ready for its
        // next turn.
        EXPECT_EQ(c.button->getValue(), 1.0f) << "pressed inside";
        drag(c.releaseAt.h, c.releaseAt.v);
        release(c.releaseAt.h, c.releaseAt.v);
        ASSERT_EQ(frame()->getNbViews(), 1);
        EXPECT_EQ(frame()->getView(0), c.shown);
        EXPECT_EQ(c.button->getValue(), 0.0f);
        // The host hears the edit begin and end under the button's tag, with no automation call
        // between them.
        const std::vector<VstHost::Call> calls = host.calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
        EXPECT_EQ(calls[0].index, c.button->getTag());
        EXPECT_EQ(calls[1].opcode, audioMasterEndEdit);
        EXPECT_EQ(calls[1].index, c.button->getTag());
        editor->idle();
    }
}

TEST_F(EditorControls, OnOffButtonsToggleAnUnroundedValueAsTheKitDoes)
{
    struct Case {
        float stored;
        float afterClick;
    };
    // Only an exact 1 turns to 0. A stored 0.3 is already drawn as on, yet a click takes it to 1,
    // so the picture stays the same while the value changes.
    const Case cases[] = {{0.0f, 1.0f}, {0.3f, 1.0f}, {0.5f, 1.0f}, {0.7f, 1.0f}, {0.99f, 1.0f}, {1.0f, 0.0f}};
    const CRect bright(306, 16, 326, 36);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Set while the editor is closed, so the control has to pick up the stored value when it
        // opens. The close at the end of the loop prepares the next round.
        effect->setParameter(6, c.stored);
        open();
        editor->idle();
        EXPECT_EQ(control(6)->getValue(), c.stored);
        // The expected pixels are built from the images: the panel under the button, then picture
        // 0 or 1 of the button's strip on top.
        EXPECT_EQ(pixelsIn(frame()->getBackBuffer(), bright), composed(128, bright, 135, c.stored != 0.0f ? 1 : 0))
            << "any value but 0 shows as on";
        host.clear();
        click(316, 26);
        EXPECT_EQ(control(6)->getValue(), c.afterClick);
        EXPECT_EQ(effect->getParameter(6), c.afterClick);
        // The press runs the kit's idle processing, which idles the host too.
        EXPECT_TRUE(toldOneGesture(6, c.afterClick));
        editor->idle();
        EXPECT_EQ(pixelsIn(frame()->getBackBuffer(), bright), composed(128, bright, 135, c.afterClick != 0.0f ? 1 : 0));
        close();
    }
}

TEST_F(EditorControls, KnobsFollowTheDistanceDraggedAndSlidersTheirHandle)
{
    open();
    effect->setParameter(2, 0.5f);
    const CPoint knob = centreOf(control(2));
    press(knob.h, knob.v);
    // The expected result is 0.5 + 40 / 200 = 0.7, so the 30 pixels to the side count for nothing.
    drag(knob.h + 30, knob.v - 40);  // 200 pixels span the range
    release(knob.h + 30, knob.v - 40);
    // To a few float steps: the kit adds the dragged distance's share in floats.
    EXPECT_NEAR(effect->getParameter(2), 0.7f, 1e-6f);

    // The handle's top travels from 150 (0) to 78 (1): dragged 36 pixels up is half the range.
    effect->setParameter(12, 0.0f);
    const CRect handle = static_cast<CVerticalSlider*>(control(12))->getHandleRect(0.0f);
    const long x = centreOf(control(12)).h;
    // Takes hold of the handle two pixels below its top and lets go two pixels below the target,
    // so the handle itself travels 36 of its 72 pixels.
    press(x, handle.top + 2);
    drag(x, handle.top + 2 - 36);
    release(x, handle.top + 2 - 36);
    EXPECT_NEAR(effect->getParameter(12), 0.5f, 1e-6f);
    // The parameter may be a few float steps off one half, but the last value the host was told
    // must equal it exactly.
    EXPECT_EQ(hostCalls(audioMasterAutomate).back(), (std::pair<VstInt32, float>{12, effect->getParameter(12)}));
}

}  // namespace
}  // namespace editor
