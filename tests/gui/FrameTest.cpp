// The frame: what it redraws at idle, and how it hands the mouse to views.

#include "KitFixture.h"

#include "platform/gui/CTextLabel.h"
#include "platform/gui/CViewContainer.h"

namespace kit {
namespace {

// One mouse call as the view received it; h and v are copied from the point before the view
// returns.
struct MouseCall {
    std::string what;
    CCoord h, v;
    long buttons;
};

// A view that records its mouse events and draws in one colour.
class Recorder : public CView {
public:
    // answer is what the view returns to a press; the other two handlers report the event as
    // handled whatever it is.
    Recorder(const CRect& size, CMouseEventResult answer, std::vector<MouseCall>& log, std::uint32_t colour = 0x808080)
        : CView(size), answer(answer), log(log), colour(colour)
    {
    }
    CMouseEventResult onMouseDown(CPoint& where, const long& buttons) override
    {
        log.push_back({"down", where.h, where.v, buttons});
        return answer;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const long& buttons) override
    {
        log.push_back({"moved", where.h, where.v, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const long& buttons) override
    {
        // The event is logged before onUp runs, because onUp may take this view out of its
        // container.
        log.push_back({"up", where.h, where.v, buttons});
        if (onUp)
            onUp();
        return kMouseEventHandled;
    }
    void draw(CDrawContext* context) override
    {
        ++draws;
        context->setFillColor(MakeCColor((colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff));
        context->fillRect(size);
    }
    CMouseEventResult answer;
    // Refers to the fixture's log, so the calls of several views land in one sequence. The fixture
    // has to outlive its views, which holds because TearDown deletes the frame before the
    // fixture's members go.
    std::vector<MouseCall>& log;
    std::uint32_t colour;
    int draws = 0;
    // A plain function pointer takes only a lambda without captures, so whatever the callback
    // needs has to be reachable as a global.
    void (*onUp)() = nullptr;
};

class Frame : public KitTest {
protected:
    void SetUp() override
    {
        // The base goes first: openFrame hands the frame the editor that the base creates.
        KitTest::SetUp();
        openFrame(CRect(0, 0, 200, 100));
        // The panel sits at (20, 10) in the frame, so a frame point (h, v) is (h - 20, v - 10) to
        // the panel's views.
        panel = new CViewContainer(CRect(20, 10, 180, 90), frame);
        // A dark blue that differs from the frame's black, so pixel checks can tell the panel from
        // its surroundings.
        panel->setBackgroundColor(MakeCColor(0, 0, 0x40));
        frame->addView(panel);
    }
    // The rectangle is in panel coordinates. The view belongs to the panel once added; the
    // returned pointer is for inspecting it and is not deleted by the tests.
    Recorder* add(const CRect& r, CMouseEventResult answer, std::uint32_t colour = 0x808080)
    {
        Recorder* v = new Recorder(r, answer, log, colour);
        panel->addView(v);
        return v;
    }
    std::vector<MouseCall> log;
    CViewContainer* panel = nullptr;
};

TEST_F(Frame, HandsThePressToTheViewUnderItInItsContainersCoordinates)
{
    add(CRect(0, 0, 50, 50), kMouseEventHandled);
    add(CRect(60, 0, 110, 50), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    Recorder* disabled = add(CRect(120, 0, 160, 50), kMouseEventHandled);
    disabled->setMouseEnabled(false);

    struct Case {
        const char* name;
        CCoord h, v;
        std::vector<std::string> events;
        CCoord localH, localV;
    };
    // The second press, at frame point (90, 20), becomes (70, 10) in the panel and lies in the
    // view spanning 60 to 110. The expected position is therefore relative to the panel and not to
    // the view, where it would be (10, 10). Point (30, 80) becomes (10, 70), inside the panel but
    // below the views, which end at 50.
    const Case cases[] = {
        {"tracked view: down, moved, up", 30, 20, {"down", "moved", "up"}, 10, 10},
        {"no moved or up wanted", 90, 20, {"down"}, 70, 10},
        {"not mouse-enabled", 150, 20, {}, 0, 0},
        {"outside every view", 30, 80, {}, 0, 0},
        {"outside the panel", 5, 5, {}, 0, 0},
    };
    for (const Case& c : cases) {
        // All cases share the same views and log, so each one starts from an empty log.
        log.clear();
        press(c.h, c.v, kLButton | kShift);
        // The small offset keeps the drag inside the view that was pressed: (30, 20) moves to (33,
        // 24), which is (13, 14) in the panel.
        drag(c.h + 3, c.v + 4, kLButton | kShift);
        release(c.h + 3, c.v + 4, kLButton | kShift);
        std::vector<std::string> events;
        for (const MouseCall& m : log)
            events.push_back(m.what);
        EXPECT_EQ(events, c.events) << c.name;
        // Cases that expect no event leave the log empty, so there is no first entry to look at.
        if (!log.empty()) {
            EXPECT_EQ(log[0].h, c.localH) << c.name;
            EXPECT_EQ(log[0].v, c.localV) << c.name;
            EXPECT_EQ(log[0].buttons, kLButton | kShift) << c.name;
        }
    }
}

TEST_F(Frame, FollowsTheButtonThatStartedTheDrag)
{
    add(CRect(0, 0, 50, 50), kMouseEventHandled);
    press(30, 20, kLButton);
    // Left is still held, so the mask carries both buttons. The view must not get a second "down".
    press(30, 20, kLButton | kRButton);  // a second button during the drag
    // Releasing the right button must neither reach the view as "up" nor end the drag; the "moved"
    // that follows shows that the left button still holds it.
    release(31, 21, kRButton);
    drag(40, 30, kLButton);
    release(40, 30, kLButton);
    drag(45, 35, 0);  // after the release nothing follows
    std::vector<std::string> events;
    for (const MouseCall& m : log)
        events.push_back(m.what);
    EXPECT_EQ(events, (std::vector<std::string>{"down", "moved", "up"}));
}

// Globals because onUp cannot capture; the test sets them before the press.
Recorder* leaving = nullptr;
CViewContainer* leavingPanel = nullptr;

// The container is emptied while the view's onMouseUp is still on the stack, so the view has to
// stay valid until that call has returned, although the panel already counts no views.
TEST_F(Frame, AViewRemovedDuringItsOwnReleaseLivesUntilItReturns)
{
    leaving = add(CRect(0, 0, 50, 50), kMouseEventHandled);
    leavingPanel = panel;
    // As a panel switch does from a button's release.
    leaving->onUp = [] { leavingPanel->removeAll(true); };
    press(30, 20);
    release(30, 20);
    EXPECT_EQ(panel->getNbViews(), 0);
    // The press and the release, each logged once.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Frame, RedrawsOnlyWhatIsDirtyUntilTheFrameIsMarked)
{
    Recorder* a = add(CRect(0, 0, 50, 50), kMouseEventHandled, 0xff0000);
    Recorder* b = add(CRect(60, 0, 110, 50), kMouseEventHandled, 0x00ff00);
    // New views start out dirty, so the first idle draws both.
    frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 1);
    // Sample points are the panel's offset plus a point in the panel. 55 falls in the gap between
    // the views, which end at 50 and begin at 60.
    EXPECT_EQ(pixel(frame->getBackBuffer(), 20 + 10, 10 + 10), 0xff0000u);
    EXPECT_EQ(pixel(frame->getBackBuffer(), 20 + 70, 10 + 10), 0x00ff00u);
    EXPECT_EQ(pixel(frame->getBackBuffer(), 20 + 55, 10 + 10), 0x000040u) << "the panel's background between";
    EXPECT_EQ(pixel(frame->getBackBuffer(), 5, 5), 0x000000u) << "the frame around the panel";

    frame->idle();
    EXPECT_EQ(a->draws + b->draws, 2) << "nothing dirty, nothing drawn";
    // Marking one view redraws that view alone; marking the frame further down redraws both, which
    // takes the counts from 1 and 2 to 2 and 3.
    b->setDirty(true);
    frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    frame->setDirty(true);
    frame->idle();
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 3);
    EXPECT_FALSE(frame->isDirty());
}

TEST_F(Frame, ATransparentLabelDrawsOnlyItsCentredText)
{
    // With the panel's offset the label covers 60 to 140 by 30 to 70 in the frame, so its centre
    // is at (100, 50).
    CTextLabel* label = new CTextLabel(CRect(40, 20, 120, 60), "1.3");
    label->setFont(kNormalFontVeryBig);
    label->setFontColor(kWhiteCColor);
    label->setTransparency(true);
    panel->addView(label);
    frame->idle();

    // Bright pixels only inside the label, and spread evenly about its centre.
    cairo_surface_t* s = frame->getBackBuffer();
    long count = 0, sumH = 0, sumV = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const std::uint32_t p = pixel(s, x, y);
            // Panel background and the black frame are skipped; whatever is left must have been
            // drawn by the label.
            if (p == 0x000040u || p == 0)
                continue;
            EXPECT_TRUE(x >= 60 && x < 140 && y >= 30 && y < 70) << x << "," << y;
            // Only nearly white pixels count towards the centre. The dimmer ones, where smoothed
            // glyph edges blend into the blue, are left out.
            if ((p & 0xff) > 0xc0 && ((p >> 8) & 0xff) > 0xc0) {
                ++count;
                sumH += x;
                sumV += y;
            }
        }
    // An assertion that ends the test, since the averages below divide by count.
    ASSERT_GT(count, 20) << "the text is drawn";
    EXPECT_NEAR(static_cast<double>(sumH) / count, 100.0, 3.0);
    EXPECT_NEAR(static_cast<double>(sumV) / count, 50.0, 3.0);
    // Two pixels in from the label's top left corner, away from the text, the panel must still
    // show through.
    EXPECT_EQ(pixel(s, 62, 32), 0x000040u) << "no background or frame of its own";
}

}  // namespace
}  // namespace kit
