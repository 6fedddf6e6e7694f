// The kit's controls as the editor uses them: which sub-image a value shows,
// where a fader's handle stands, how knobs, switches and buttons follow the
// mouse, the default value on command-click, the mouse results and the dirty
// rules.

#include "KitFixture.h"

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/COnOffButton.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CVerticalSwitch.h"

#include <cmath>
#include <limits>

namespace kit {
namespace {

// Drives the kit's controls against generated film strips whose sub-images each have a known
// colour, so one pixel of the back buffer tells which sub-image was drawn. The fixture writes the
// strips into a bundle and opens a frame. Tests then create controls through add and image, change
// them by setValue or by the mouse helpers, and call draw, which redraws through the frame's idle.
// Edits are read back from the lists that the recording editor and the recording host keep, so
// those lists are cleared before a gesture is checked. The expected cases stand in tables, and
// several of these rely on state set just before the gesture.
class Controls : public KitTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the lines below already write into bundle. The
        // strips must also exist before a test creates a CBitmap for their ids.
        KitTest::SetUp();
        bundle->writePngStrip(129, 50, 50, 76);
        bundle->writePngStrip(130, 36, 50, 2);
        bundle->writePngStrip(150, 36, 50, 3);
        bundle->writePngStrip(138, 20, 20, 2);
        bundle->writePngStrip(135, 20, 20, 2);
        bundle->writePngStrip(162, 48, 11, 2);
        bundle->writePngStrip(142, 20, 80, 1);
        // The last argument shifts the colours: this handle is checked as stripColour(200), far
        // from the track's stripColour(0), so the two can be told apart at a shared pixel.
        bundle->writePngStrip(167, 20, 6, 1, 200);
        openFrame(CRect(0, 0, 517, 182));
    }

    // Adds a control to the frame, as the editor adds it to its panel.
    template <class T>
    T* add(T* control)
    {
        // The frame takes over the reference that new gave, so a test must not call forget on a
        // control added here.
        frame->addView(control);  // with the creator's reference
        return control;
    }

    // Makes a new CBitmap on each call, even for an id used before, and keeps the creator's
    // reference in images until TearDown. Tests can therefore pass the result straight to a
    // control's constructor.
    CBitmap* image(long id)
    {
        images.push_back(new CBitmap(id));
        return images.back();
    }

    void TearDown() override
    {
        // Gives back the one reference that new created for each bitmap; without this the images
        // would outlive the test.
        for (CBitmap* b : images)
            b->forget();
        KitTest::TearDown();
    }

    // Repaints by way of idle, so a control that is not dirty is not expected to change. This is
    // what lets the tests notice a missing dirty mark.
    void draw() { frame->idle(); }
    std::uint32_t at(CCoord h, CCoord v) { return pixel(frame->getBackBuffer(), static_cast<int>(h), static_cast<int>(v)); }

    std::vector<CBitmap*> images;
};

TEST_F(Controls, FilmStripsShowTheSubImageOfTheirValue)
{
    CAnimKnob* knob = add(new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129)));
    CVerticalSwitch* two = add(new CVerticalSwitch(CRect(66, 11, 102, 61), editor, 1, 2, 50, 2, image(130)));
    CVerticalSwitch* three = add(new CVerticalSwitch(CRect(426, 101, 462, 151), editor, 19, 3, 50, 3, image(150)));
    CMovieBitmap* led = add(new CMovieBitmap(CRect(436, 41, 456, 61), editor, 22, 2, 20, image(138)));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        CControl* control;
        float value;
        int subImage;
    };
    // The expected index is the value limited to 0..1, times the last index, rounded to the
    // nearest. For the knob 0.5 * 75 = 37.5 gives 38; for the three-way switch 0.74 * 2 = 1.48
    // gives 1 and 0.75 * 2 = 1.5 gives 2. A NaN must end at sub-image 0 and not at an arbitrary
    // row.
    const Case cases[] = {
        {knob, 0.0f, 0},   {knob, 0.5f, 38},  {knob, 1.0f, 75},   {knob, 1.0f / 75, 1}, {knob, 0.2f, 15},
        {knob, 1.5f, 75},  {knob, -0.5f, 0},  {knob, nan, 0},     {two, 0.0f, 0},       {two, 0.49f, 0},
        {two, 0.5f, 1},    {two, 1.0f, 1},    {three, 0.0f, 0},   {three, 0.24f, 0},    {three, 0.5f, 1},
        {three, 0.74f, 1}, {three, 0.75f, 2}, {three, 1.0f, 2},   {led, 0.0f, 0},       {led, 1.0f, 1},
    };
    for (const Case& c : cases) {
        c.control->setValue(c.value);
        draw();
        const CRect& r = c.control->getViewSize();
        EXPECT_EQ(at(r.left + 3, r.top + 3), stripColour(c.subImage))
            << "tag " << c.control->getTag() << " value " << c.value;
        // The last pixel of the view must still have the same colour. A source offset that is one
        // row too far down would show the next sub-image here.
        EXPECT_EQ(at(r.right - 1, r.bottom - 1), stripColour(c.subImage)) << "whole sub-image, no more";
    }
}

TEST_F(Controls, SliderHandleTravelsBetweenItsTwoPositions)
{
    CVerticalSlider* slider =
        add(new CVerticalSlider(CRect(251, 76, 271, 156), editor, 11, 78, 150, image(167), image(142), CPoint(0, 0), kBottom));
    // Same travel as the first slider but with kTop, so value 0 stands at 78 and value 1 at 150.
    CVerticalSlider* upsideDown =
        add(new CVerticalSlider(CRect(271, 76, 291, 156), editor, 12, 78, 150, image(167), image(142), CPoint(0, 0), kTop));
    struct Case {
        CVerticalSlider* slider;
        float value;
        CCoord top;
    };
    // The handle's top edge has 150 - 78 = 72 pixels to travel. With kBottom, 0.25 gives 150 -
    // 0.25 * 72 = 132; values beyond 0..1 stop at the ends, so 2.0 gives 78.
    const Case cases[] = {
        {slider, 1.0f, 78},     {slider, 0.5f, 114},     {slider, 0.0f, 150},    {slider, 0.25f, 132},
        {slider, 2.0f, 78},     {slider, -1.0f, 150},    {upsideDown, 0.0f, 78}, {upsideDown, 1.0f, 150},
        {upsideDown, 0.5f, 114},
    };
    for (const Case& c : cases) {
        c.slider->setValue(c.value);
        // Checks the computed rectangle first, 20 wide and 6 high like the handle image, and then
        // the pixels, so a failure shows whether the geometry or the drawing is off.
        EXPECT_EQ(c.slider->getHandleRect(c.value), CRect(c.slider->getViewSize().left, c.top,
                                                          c.slider->getViewSize().left + 20, c.top + 6))
            << c.value;
        draw();
        const CCoord x = c.slider->getViewSize().left + 10;
        EXPECT_EQ(at(x, c.top), stripColour(200)) << "handle's first row, value " << c.value;
        EXPECT_EQ(at(x, c.top + 5), stripColour(200)) << "handle's last row";
        EXPECT_EQ(at(x, c.top - 1), stripColour(0)) << "track above the handle";
        // At the lowest position the handle covers rows 150 to 155 and ends with the track, so
        // there is no track row below it to look at.
        if (c.top + 6 < 156) {
            EXPECT_EQ(at(x, c.top + 6), stripColour(0)) << "track below the handle";
        }
    }
}

TEST_F(Controls, LinearKnobFollowsTheVerticalDragDistance)
{
    AEffGUIEditor::setKnobMode(kLinearMode);
    CAnimKnob* knob = add(new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129)));
    struct Case {
        float start;
        CCoord dh, dv;
        float expected;
    };
    // A drag of 200 pixels covers the whole range and upwards raises the value: 100 up from 0.2
    // adds 0.5 and gives 0.7. Horizontal movement does not count, so (-30, -20) from 0.5 adds only
    // 20 / 200 = 0.1. Results stop at 0 and 1.
    const Case cases[] = {
        {0.2f, 0, -100, 0.7f}, {0.2f, 0, -40, 0.4f}, {0.6f, 0, 60, 0.3f}, {0.5f, 0, 200, 0.0f},
        {0.5f, 0, -300, 1.0f}, {0.5f, 80, 0, 0.5f},  {0.5f, -30, -20, 0.6f},
    };
    for (const Case& c : cases) {
        knob->setValue(c.start);
        // Clears the mark that setValue left, so that reports seen later come from the drag and
        // not from the starting value.
        knob->setDirty(false);
        editor->calls.clear();
        press(41, 36);
        EXPECT_FLOAT_EQ(knob->getValue(), c.start) << "a press alone changes nothing";
        // The drag goes by way of its halfway point. A knob that added the full distance from the
        // press at every move would count the first half twice and miss the expected value.
        drag(41 + c.dh / 2, 36 + c.dv / 2);
        drag(41 + c.dh, 36 + c.dv);
        release(41 + c.dh, 36 + c.dv);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-6) << c.start << " dragged " << c.dh << "," << c.dv;
        // An assertion rather than an expectation, because front and back on an empty list are
        // undefined.
        ASSERT_FALSE(editor->calls.empty());
        EXPECT_EQ(editor->calls.front().what, "begin");
        EXPECT_EQ(editor->calls.back().what, "end");
        // The sideways drag ends at its starting value. It still opens and closes the gesture, but
        // must report no value in between.
        if (c.expected != c.start)
            EXPECT_NEAR(editor->reportedValues().back(), c.expected, 1e-6);
        else
            EXPECT_TRUE(editor->reportedValues().empty()) << "no change, no report";
    }
}

TEST_F(Controls, CircularKnobFollowsTheAngleAroundItsCentre)
{
    AEffGUIEditor::setKnobMode(kCircularMode);
    CAnimKnob* knob = add(new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129)));
    struct Case {
        CCoord h, v;
        float expected;
    };
    // Centre (41, 36); the scale runs from lower left through the top to lower right.
    const Case cases[] = {{41, 11, 0.5f}, {17, 36, 1.0f / 6}, {65, 36, 5.0f / 6},
                          {17, 60, 0.0f}, {65, 60, 1.0f},     {41, 60, 1.0f}};
    for (const Case& c : cases) {
        // No case expects 0.3, so a press that did nothing would fail in every row. The press
        // alone has to set the value, since there is no drag.
        knob->setValue(0.3f);
        press(c.h, c.v);
        release(c.h, c.v);
        EXPECT_NEAR(knob->getValue(), c.expected, 1e-5) << c.h << "," << c.v;
    }
}

TEST_F(Controls, CommandLeftClickSetsTheDefaultOnKnobsSlidersAndSwitchesOnly)
{
    AEffGUIEditor::setKnobMode(kLinearMode);
    CAnimKnob* knob = add(new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129)));
    CVerticalSlider* slider = add(new CVerticalSlider(CRect(251, 76, 271, 156), editor, 11, 78, 150, image(167), image(142)));
    CVerticalSwitch* sw = add(new CVerticalSwitch(CRect(66, 11, 102, 61), editor, 1, 2, 50, 2, image(130)));
    COnOffButton* onOff = add(new COnOffButton(CRect(306, 16, 326, 36), editor, 6, image(135)));
    CKickButton* kick = add(new CKickButton(CRect(465, 68, 513, 79), editor, 34, 11, image(162)));
    CMovieBitmap* led = add(new CMovieBitmap(CRect(436, 41, 456, 61), editor, 22, 2, 20, image(138)));
    CControl* withDefault[] = {knob, slider, sw};

    struct Case {
        long buttons;
        bool setsDefault;
    };
    // Only the left button with kControl and no other modifier counts. The combinations with
    // kShift, kAlt or kApple guard against a test that merely looks for the kControl bit.
    const Case cases[] = {
        {kLButton | kControl, true},          {kLButton, false},
        {kLButton | kControl | kShift, false}, {kLButton | kControl | kAlt, false},
        {kLButton | kControl | kApple, false}, {kRButton | kControl, false},
        {kLButton | kShift, false},
    };
    for (const Case& c : cases) {
        for (CControl* control : withDefault) {
            // Default and current value have to differ, or the click would have nothing to change
            // and nothing to report.
            control->setDefaultValue(1.0f);
            control->setValue(0.0f);
            control->setDirty(false);
            editor->calls.clear();
            hostOpcodes().clear();
            const CRect& r = control->getViewSize();
            // Where a plain press never gives 1: on the slider's handle at
            // value 0, in the switch's top position.
            CPoint where(r.left + 2, control == slider ? r.bottom - 2 : r.top + 2);
            // Press and release get the same button state, as they would in a gesture where the
            // modifiers stay down.
            const long held = c.buttons;
            const CMouseEventResult result = control->onMouseDown(where, held);
            if (c.setsDefault) {
                // The result tells the caller that no move or release needs to follow. The gesture
                // must therefore be complete already, which the opcodes 43 (begin edit) and 44
                // (end edit) confirm below.
                EXPECT_EQ(result, kMouseDownEventHandledButDontNeedMovedOrUpEvents) << control->getTag();
                EXPECT_EQ(control->getValue(), 1.0f) << control->getTag();
                EXPECT_EQ(editor->reportedValues(), std::vector<float>{1.0f}) << control->getTag();
                EXPECT_EQ(hostOpcodes(), (std::vector<VstInt32>{43, 44})) << "the gesture is closed";
            } else {
                EXPECT_NE(control->getValue(), 1.0f) << control->getTag() << " buttons " << c.buttons;
                // A control that answers kMouseEventHandled is still tracking the mouse. Releasing
                // it here keeps an open gesture from running into the next case.
                if (result == kMouseEventHandled) {
                    CPoint up = where;
                    control->onMouseUp(up, held);
                }
            }
        }
    }

    // A default already held is not reported again.
    knob->setValue(1.0f);
    knob->setDirty(false);
    editor->calls.clear();
    CPoint where(41, 36);
    knob->onMouseDown(where, kLButton | kControl);
    EXPECT_TRUE(editor->reportedValues().empty());

    // The others never take a default value.
    onOff->setDefaultValue(0.5f);
    onOff->setValue(1.0f);
    CPoint onOffAt(310, 20);
    onOff->onMouseDown(onOffAt, kLButton | kControl);
    EXPECT_EQ(onOff->getValue(), 0.0f) << "toggled, not defaulted";
    kick->setDefaultValue(0.5f);
    CPoint kickAt(470, 70);
    kick->onMouseDown(kickAt, kLButton | kControl);
    EXPECT_EQ(kick->getValue(), 1.0f) << "pressed, not defaulted";
    kick->onMouseUp(kickAt, kLButton | kControl);
    led->setDefaultValue(1.0f);
    // This goes through the frame rather than straight to the LED, so it also covers what the
    // frame does with a press on a view that does not take the mouse.
    press(440, 45, kLButton | kControl);
    EXPECT_EQ(led->getValue(), 0.0f);
}

TEST_F(Controls, MouseResultsForLeftAndRightPresses)
{
    CControl* controls[] = {
        add(new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129))),
        add(new CVerticalSlider(CRect(251, 76, 271, 156), editor, 11, 78, 150, image(167), image(142))),
        add(new CVerticalSwitch(CRect(66, 11, 102, 61), editor, 1, 2, 50, 2, image(130))),
        add(new CKickButton(CRect(465, 68, 513, 79), editor, 34, 11, image(162))),
        add(new COnOffButton(CRect(306, 16, 326, 36), editor, 6, image(135))),
        add(new CMovieBitmap(CRect(436, 41, 456, 61), editor, 22, 2, 20, image(138))),
    };
    // In the order of controls above. The on/off button does all its work in the press and wants
    // no release; the LED only displays and leaves the press unhandled.
    const CMouseEventResult left[] = {kMouseEventHandled, kMouseEventHandled, kMouseEventHandled,
                                      kMouseEventHandled, kMouseDownEventHandledButDontNeedMovedOrUpEvents,
                                      kMouseEventNotHandled};
    for (int i = 0; i < 6; ++i) {
        CControl* c = controls[i];
        const float before = c->getValue();
        CPoint where(c->getViewSize().left + 1, c->getViewSize().top + 1);
        // These presses are refused, so no release follows them. The value is compared only after
        // both, to show that neither had an effect.
        EXPECT_EQ(c->onMouseDown(where, kRButton), kMouseEventNotHandled) << c->getTag();
        EXPECT_EQ(c->onMouseDown(where, kMButton), kMouseEventNotHandled) << c->getTag();
        EXPECT_EQ(c->getValue(), before) << "a press without the left button changes nothing";
        EXPECT_EQ(c->onMouseDown(where, kLButton), left[i]) << c->getTag();
        if (left[i] == kMouseEventHandled)
            c->onMouseUp(where, kLButton);
    }
}

TEST_F(Controls, DirtyRules)
{
    CAnimKnob* knob = add(new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129)));
    draw();
    // A step without act draws instead. The others run act, and the flag is then checked without a
    // redraw in between.
    struct Step {
        const char* what;
        void (*act)(CControl*);
        bool dirty;
    };
    // The steps build on each other, so their order matters. For example, setting 0.25 again stays
    // clean only because 0.25 was set and drawn in the steps before it.
    const Step steps[] = {
        {"drawn", [](CControl*) {}, false},
        {"the value changes", [](CControl* c) { c->setValue(0.25f); }, true},
        {"drawn again", nullptr, false},
        {"the same value again", [](CControl* c) { c->setValue(0.25f); }, false},
        {"marked", [](CControl* c) { c->setDirty(true); }, true},
        {"drawn again", nullptr, false},
        {"an old value that differs", [](CControl* c) { c->setOldValue(0.75f); }, true},
        {"setDirty(false)", [](CControl* c) { c->setDirty(false); }, false},
        {"a new value shown at once by invalid", [](CControl* c) { c->setValue(1.0f); c->invalid(); }, false},
    };
    for (const Step& s : steps) {
        if (s.act)
            s.act(knob);
        else
            draw();
        EXPECT_EQ(knob->isDirty(), s.dirty) << s.what;
    }
    EXPECT_EQ(at(20, 15), stripColour(75)) << "invalid drew the new value";
    // The old value is what was drawn last.
    knob->setValue(0.5f);
    draw();
    EXPECT_EQ(knob->getOldValue(), 0.5f);

    // A control of a panel that is not shown is only marked.
    CViewContainer* hidden = new CViewContainer(CRect(0, 0, 517, 182), frame);
    CAnimKnob* offPanel = new CAnimKnob(CRect(16, 11, 66, 61), editor, 0, 76, 50, image(129));
    hidden->addView(offPanel);
    // Value 0 would paint stripColour(0) over the same rectangle as the visible knob, whose 0.5
    // shows sub-image 38. Any drawing by the hidden knob would therefore be seen at this pixel.
    offPanel->setValue(0.0f);
    offPanel->invalid();
    EXPECT_TRUE(offPanel->isDirty());
    EXPECT_EQ(at(20, 15), stripColour(38)) << "the shown knob stays";
    // Nobody took over this container's reference, so the test has to release it itself.
    hidden->forget();
}

TEST_F(Controls, VerticalSwitchPositionsFromTheTop)
{
    CVerticalSwitch* two = add(new CVerticalSwitch(CRect(66, 11, 102, 61), editor, 1, 2, 50, 2, image(130)));
    CVerticalSwitch* three = add(new CVerticalSwitch(CRect(426, 101, 462, 151), editor, 19, 3, 50, 3, image(150)));
    struct Case {
        CVerticalSwitch* sw;
        CCoord offset;
        float value;
    };
    // The height of 50 is divided evenly and the position is offset * count / 50, rounded down.
    // With three positions, 33 * 3 / 50 = 1.98 gives position 1, value 0.5, and 34 * 3 / 50 = 2.04
    // gives position 2, value 1. Offsets above or below the view stop at the first or last
    // position.
    const Case cases[] = {
        {two, 0, 0.0f},    {two, 24, 0.0f},   {two, 25, 1.0f},   {two, 49, 1.0f},   {two, -30, 0.0f},
        {two, 400, 1.0f},  {three, 0, 0.0f},  {three, 16, 0.0f}, {three, 17, 0.5f}, {three, 33, 0.5f},
        {three, 34, 1.0f}, {three, 49, 1.0f}, {three, -60, 0.0f}, {three, 200, 1.0f},
    };
    for (const Case& c : cases) {
        const CRect& r = c.sw->getViewSize();
        c.sw->setDirty(false);
        // 0.25 belongs to no position of either switch, so even the cases that expect 0 need the
        // mouse to set the value.
        c.sw->setValue(0.25f);
        press(r.left + 5, r.top + 5);
        drag(r.left + 5, r.top + c.offset);
        release(r.left + 5, r.top + c.offset);
        EXPECT_EQ(c.sw->getValue(), c.value) << c.sw->getNumPositions() << " positions, offset " << c.offset;
    }

    // Dragging within one position reports once, when it is entered.
    three->setValue(0.0f);
    three->setDirty(false);
    editor->calls.clear();
    press(430, 101 + 2);
    // Measured from the top at 101, these are offsets 2, 9, 17, 24, 32, 39, 49 and 39. They enter
    // the middle position at 17 and the last one at 39, which gives the two reports; the press
    // itself lands in the position already held.
    for (CCoord v : {103, 110, 118, 125, 133, 140, 150, 140})
        drag(430, v);
    release(430, 140);
    EXPECT_EQ(editor->reportedValues(), (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(Controls, KickButtonIsPressedWhileHeldInsideAndReportsOnRelease)
{
    CKickButton* kick = add(new CKickButton(CRect(465, 68, 513, 79), editor, 34, 11, image(162)));
    struct Case {
        const char* name;
        std::vector<CPoint> moves;
        CPoint releaseAt;
        std::vector<float> reports;
    };
    // The press reports nothing by itself: dragging out and letting go there leaves a single 0.
    // Only a release inside sends 1 followed by 0, however the pointer got back there.
    const Case cases[] = {
        {"released inside", {}, CPoint(480, 72), {1.0f, 0.0f}},
        {"dragged out and released outside", {CPoint(480, 100)}, CPoint(480, 100), {0.0f}},
        {"out and back in", {CPoint(480, 100), CPoint(470, 70)}, CPoint(470, 70), {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // All three records are cleared for each case, because the expectations compare whole
        // lists and not just the latest entries.
        editor->calls.clear();
        hostOpcodes().clear();
        hostIndices().clear();
        press(480, 72);
        EXPECT_EQ(kick->getValue(), 1.0f) << c.name;
        // The press is drawn by a later idle here, unlike with the on/off button, so the test has
        // to ask for it before it reads a pixel.
        draw();
        EXPECT_EQ(at(470, 70), stripColour(1)) << "the pressed image while held";
        for (const CPoint& p : c.moves)
            drag(p.h, p.v);
        release(c.releaseAt.h, c.releaseAt.v);
        EXPECT_EQ(editor->reportedValues(), c.reports) << c.name;
        EXPECT_EQ(kick->getValue(), 0.0f) << c.name;
        // One begin and one end for the whole gesture, even when the pointer leaves the button and
        // returns. The index with both is the control's tag, 34.
        EXPECT_EQ(hostOpcodes(), (std::vector<VstInt32>{43, 44})) << c.name;
        EXPECT_EQ(hostIndices(), (std::vector<VstInt32>{34, 34})) << c.name;
        draw();
        EXPECT_EQ(at(470, 70), stripColour(0)) << "up again";
    }
}

TEST_F(Controls, OnOffButtonTogglesOnThePressRedrawsThenReports)
{
    COnOffButton* button = add(new COnOffButton(CRect(306, 16, 326, 36), editor, 6, image(135)));
    struct Case {
        float before;
        float after;
    };
    // The results match cutting the old value to a whole number towards zero and turning 0 into 1
    // and anything else into 0. So 0.99 counts as 0 and goes to 1, 1.5 counts as 1 and goes to 0,
    // and -0.5 counts as 0 and goes to 1.
    const Case cases[] = {{0.0f, 1.0f},   {0.3f, 1.0f}, {0.99f, 1.0f}, {1.0f, 0.0f},
                          {1.5f, 0.0f},   {-1.0f, 0.0f}, {-0.5f, 1.0f}};
    for (const Case& c : cases) {
        button->setValue(c.before);
        editor->calls.clear();
        hostOpcodes().clear();
        // The idle is limited by time, so without moving the clock on, the presses after the first
        // could find it too soon and skip the redraw.
        editor->now += 1000;  // the kit's idle runs again
        const int idlesBefore = editor->idles;
        press(310, 20);
        EXPECT_EQ(button->getValue(), c.after) << c.before;
        EXPECT_EQ(editor->idles, idlesBefore + 1) << "the kit's idle ran inside the press";
        // Opcode 3 is the host's idle. It has to come before 43 and 44, so the button is already
        // redrawn when the edit is reported.
        EXPECT_EQ(hostOpcodes(), (std::vector<VstInt32>{3, 43, 44})) << "idle, then the gesture";
        ASSERT_EQ(editor->calls.size(), 3u);
        EXPECT_EQ(editor->calls[0].what, "begin");
        EXPECT_EQ(editor->calls[1].what, "value");
        EXPECT_EQ(editor->calls[2].what, "end");
        // Drawn during the press already: the lower (on) image for any non-zero value.
        EXPECT_EQ(at(310, 20), stripColour(c.after != 0.0f ? 1 : 0)) << c.before;
        release(310, 20);
    }
    // The button does not round like the film strips do: 0.3 on a two-image switch would show
    // sub-image 0, but here any value other than zero shows the on image.
    button->setValue(0.3f);
    draw();
    EXPECT_EQ(at(310, 20), stripColour(1)) << "0.3 shows as on";
}

}  // namespace
}  // namespace kit
