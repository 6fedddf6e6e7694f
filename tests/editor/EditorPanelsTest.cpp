// What open builds: every control of both panels with its class, tag,
// rectangle, images, strip arguments, value and default, in the order of
// creation; the About label; the references to the images.

#include "EditorFixture.h"

#include "editor/CMyKickButton.h"
#include "editor/CMyOnOffButton.h"
#include "editor/CMyVerticalSwitch.h"
#include "platform/gui/CAnimKnob.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CTextLabel.h"
#include "platform/gui/CVerticalSlider.h"
#include "platform/gui/CViewContainer.h"

#include <cairo.h>

#include <cstring>
#include <typeinfo>

namespace editor {
namespace {

// The value picks both the type that classOf expects and the getters that expectArguments reads,
// so a new kind of control needs a case in both switches besides its rows in a table.
enum class Class { Knob, Switch, OnOff, Led, Slider, Kick, Label };

// One view of a panel. A row's index in its array is the view's index in the panel, so the order
// of the rows is checked too. An image of 0 demands a view without a background. The strip numbers
// are compared only where expectArguments reads them for the class, and are 0 elsewhere.
struct Expected {
    Class cls;
    long tag;
    CRect rect;
    long image;
    long subImages;  // strips; switches: also their positions
    long height;     // of one image
};

// Tags 0 to 19 are the indices of the host parameters, 22 is the LED and 34 the About button. The
// LED stands between 8 and 9 because the rows follow creation, not tags. Rectangles are left, top,
// right, bottom: knob 0 is 66 - 16 = 50 wide and 61 - 11 = 50 high, the height of one of its
// images.
const Expected kMain[] = {
    {Class::Knob, 0, CRect(16, 11, 66, 61), 129, 76, 50},     {Class::Switch, 1, CRect(66, 11, 102, 61), 130, 2, 50},
    {Class::Knob, 2, CRect(106, 11, 156, 61), 131, 76, 50},   {Class::Knob, 3, CRect(156, 11, 206, 61), 132, 76, 50},
    {Class::Knob, 4, CRect(211, 16, 251, 56), 133, 76, 40},   {Class::Knob, 5, CRect(256, 11, 306, 61), 134, 76, 50},
    {Class::OnOff, 6, CRect(306, 16, 326, 36), 135, 0, 0},    {Class::OnOff, 7, CRect(306, 36, 326, 56), 136, 0, 0},
    {Class::Knob, 8, CRect(386, 11, 436, 61), 137, 76, 50},   {Class::Led, 22, CRect(436, 41, 456, 61), 138, 2, 20},
    {Class::Knob, 9, CRect(461, 16, 501, 56), 139, 76, 40},   {Class::OnOff, 10, CRect(436, 76, 456, 96), 140, 0, 0},
    {Class::Slider, 11, CRect(251, 76, 271, 156), 142, 0, 0}, {Class::Slider, 12, CRect(271, 76, 291, 156), 143, 0, 0},
    {Class::Slider, 13, CRect(291, 76, 311, 156), 144, 0, 0}, {Class::Slider, 14, CRect(311, 76, 331, 156), 145, 0, 0},
    {Class::Slider, 15, CRect(331, 76, 351, 156), 146, 0, 0}, {Class::Slider, 16, CRect(351, 76, 371, 156), 147, 0, 0},
    {Class::Slider, 17, CRect(371, 76, 391, 156), 148, 0, 0}, {Class::Slider, 18, CRect(401, 76, 421, 156), 149, 0, 0},
    {Class::Switch, 19, CRect(426, 101, 462, 151), 150, 3, 50}, {Class::Kick, 34, CRect(465, 68, 513, 79), 162, 0, 11},
};

// The label's tag of -1 only shows up in the trace of a failure, as expectPanel compares no tag
// for a label.
const Expected kAbout[] = {
    {Class::Kick, 35, CRect(442, 7, 512, 26), 164, 0, 19},
    {Class::Label, -1, CRect(414, 69, 471, 97), 0, 0, 0},
};

// The result is compared with typeid(*view), the exact dynamic type. A class derived from the
// expected one therefore fails, where a dynamic_cast would let it pass.
const std::type_info& classOf(Class c)
{
    switch (c) {
    case Class::Knob:
        return typeid(CAnimKnob);
    case Class::Switch:
        return typeid(CMyVerticalSwitch);
    case Class::OnOff:
        return typeid(CMyOnOffButton);
    case Class::Led:
        return typeid(CMovieBitmap);
    case Class::Slider:
        return typeid(CVerticalSlider);
    case Class::Kick:
        return typeid(CMyKickButton);
    case Class::Label:
        return typeid(CTextLabel);
    }
    // Reached only by a value that is none of the enumerators. No view has this type, so the
    // comparison in expectPanel then fails.
    return typeid(void);
}

// The class's own arguments, as the control reports them.
void expectArguments(const Expected& e, CView* view)
{
    switch (e.cls) {
    case Class::Knob: {
        CAnimKnob* k = static_cast<CAnimKnob*>(view);
        EXPECT_EQ(k->getNumSubPixmaps(), e.subImages);
        EXPECT_EQ(k->getHeightOfOneImage(), e.height);
        break;
    }
    case Class::Switch: {
        CMyVerticalSwitch* s = static_cast<CMyVerticalSwitch*>(view);
        EXPECT_EQ(s->getNumSubPixmaps(), e.subImages);
        EXPECT_EQ(s->getHeightOfOneImage(), e.height);
        // One picture for each position: the three-way switch 19 must report 3 for both.
        EXPECT_EQ(s->getNumPositions(), e.subImages);
        break;
    }
    case Class::OnOff:
        EXPECT_EQ(static_cast<CMyOnOffButton*>(view)->getStyle(), 0);
        break;
    case Class::Led: {
        CMovieBitmap* m = static_cast<CMovieBitmap*>(view);
        EXPECT_EQ(m->getNumSubPixmaps(), e.subImages);
        EXPECT_EQ(m->getHeightOfOneImage(), e.height);
        break;
    }
    case Class::Slider: {
        CVerticalSlider* s = static_cast<CVerticalSlider*>(view);
        // Fatal, because the next line goes through the pointer. It leaves only this function; the
        // caller goes on with the next view.
        ASSERT_NE(s->getHandle(), nullptr);
        EXPECT_EQ(s->getHandle()->getResourceID(), 167);
        EXPECT_EQ(s->getStyle(), 64) << "bottom-anchored";
        // Panel coordinates, valid for all the sliders because each runs from 76 to 156. The
        // handle's top travels from 78 for value 1 down to 150 for value 0, a way of 72.
        EXPECT_EQ(s->getHandleRect(1.0f).top, 78) << "value 1 at the top end";
        EXPECT_EQ(s->getHandleRect(0.0f).top, 150) << "value 0 at the bottom end";
        break;
    }
    case Class::Kick:
        EXPECT_EQ(static_cast<CMyKickButton*>(view)->getHeightOfOneImage(), e.height);
        break;
    case Class::Label:
        break;
    }
}

// Compares a panel's views with the rows, index by index. The count is asserted first, so getView
// is asked only for indices that exist. A fatal failure ends this function but not the test that
// called it.
void expectPanel(CViewContainer* panel, const Expected* rows, std::size_t count, EffectEditor* editor)
{
    ASSERT_EQ(panel->getNbViews(), static_cast<long>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const Expected& e = rows[i];
        // Names the view in the failures of expectArguments as well, whose own checks don't say
        // which control they looked at.
        SCOPED_TRACE(::testing::Message() << "view " << i << ", tag " << e.tag);
        CView* view = panel->getView(static_cast<long>(i));
        // Must come before the typeid below, which throws std::bad_typeid when it is given a
        // dereferenced null pointer.
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(typeid(*view), classOf(e.cls));
        EXPECT_EQ(view->getViewSize(), e.rect);
        EXPECT_EQ(view->getParentView(), panel);
        if (e.image) {
            ASSERT_NE(view->getBackground(), nullptr);
            EXPECT_EQ(view->getBackground()->getResourceID(), e.image);
            EXPECT_TRUE(view->getBackground()->isLoaded());
            // A count of 1 also rules out two controls sharing a background, and a loader that
            // kept its own reference after open.
            EXPECT_EQ(view->getBackground()->getNbReference(), 1) << "the control holds the only reference";
        } else {
            EXPECT_EQ(view->getBackground(), nullptr);
        }
        if (e.cls != Class::Label) {
            CControl* c = dynamic_cast<CControl*>(view);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->getTag(), e.tag);
            EXPECT_EQ(c->getListener(), editor);
        }
        expectArguments(e, view);
    }
}

// Opens the editor on an effect whose state is known beforehand, so that the tests can tell seeded
// values from defaults.
class EditorPanels : public EditorTest {
protected:
    void SetUp() override
    {
        // Has to run first: effect is null until the base fixture has made it.
        EditorTest::SetUp();
        // Distinct stored values, one of them an unrounded switch.
        for (VstInt32 i = 0; i < 20; ++i)
            effect->setParameter(i, static_cast<float>(i + 1) / 23.0f);
        // Below one half and not 0, so a control that rounded its seed would show 0 and be
        // noticed.
        effect->setParameter(6, 0.3f);
        // Before open, so that the indicator is already lit when the LED gets its first value.
        processLoud();
        open();
    }
};

TEST_F(EditorPanels, TheMainPanelHoldsEveryControlInTheOrderOfCreation)
{
    CViewContainer* main = editor->getMainPage();
    ASSERT_NE(main, nullptr);
    int w = 0, h = 0;
    // The expected size is read from the image file, so the test follows the artwork and holds no
    // numbers of its own.
    imageSize(128, w, h);
    EXPECT_EQ(main->getViewSize(), CRect(0, 0, w, h));
    EXPECT_EQ(frame()->getViewSize(), CRect(0, 0, w, h));
    EXPECT_EQ(main->getBackground()->getResourceID(), 128);
    EXPECT_EQ(main->getBackground()->getNbReference(), 1);
    EXPECT_EQ(main->getNbReference(), 2) << "the editor's and the frame's";
    expectPanel(main, kMain, sizeof kMain / sizeof kMain[0], editor);

    // The editor's fields name the same controls.
    for (std::size_t i = 0; i < sizeof kMain / sizeof kMain[0]; ++i) {
        CView* view = main->getView(static_cast<long>(i));
        const long tag = kMain[i].tag;
        // The LED and the About button lie outside the parameter indices 0 to 19, so each is
        // compared through its own accessor.
        if (tag == 22)
            EXPECT_EQ(view, editor->getClipLed());
        else if (tag == 34)
            EXPECT_EQ(view, editor->getAboutButton());
        else
            EXPECT_EQ(view, editor->getParamControl(static_cast<int>(tag))) << tag;
    }
    // One handle image for the eight sliders.
    CBitmap* handle = static_cast<CVerticalSlider*>(editor->getParamControl(11))->getHandle();
    for (int i = 12; i <= 18; ++i)
        EXPECT_EQ(static_cast<CVerticalSlider*>(editor->getParamControl(i))->getHandle(), handle);
    // One reference for each slider, tags 11 to 18. A ninth would mean that the editor had kept
    // the one it loaded the image with.
    EXPECT_EQ(handle->getNbReference(), 8);
}

// Exact float comparison is meant here: a seed is handed over as it is, not computed. The two
// buttons stand for no parameter and so keep the defaults of their class.
TEST_F(EditorPanels, ControlsAreSeededWithTheStoredValuesAndDefaultToOne)
{
    for (VstInt32 i = 0; i < 20; ++i) {
        EXPECT_EQ(control(i)->getValue(), effect->getParameter(i)) << i;
        EXPECT_EQ(control(i)->getDefaultValue(), 1.0f) << i;
    }
    // The same 0.3 sent by setParameter to an open editor would show as 0; only seeding skips the
    // rounding.
    EXPECT_EQ(control(6)->getValue(), 0.3f) << "passed on unrounded";
    EXPECT_EQ(editor->getClipLed()->getValue(), 1.0f) << "the clip indicator at the opening";
    EXPECT_EQ(editor->getClipLed()->getDefaultValue(), 1.0f);
    EXPECT_EQ(editor->getAboutButton()->getValue(), 0.0f) << "no value";
    EXPECT_EQ(editor->getAboutButton()->getDefaultValue(), 0.5f) << "the kit's default";
    EXPECT_EQ(editor->getBackButton()->getValue(), 0.0f);
    EXPECT_EQ(editor->getBackButton()->getDefaultValue(), 0.5f);
}

TEST_F(EditorPanels, TheAboutPanelHoldsTheBackButtonAndTheVersion)
{
    CViewContainer* about = editor->getAboutPage();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->getViewSize(), frame()->getViewSize());
    EXPECT_EQ(about->getBackground()->getResourceID(), 163);
    EXPECT_EQ(about->getBackground()->getNbReference(), 1);
    EXPECT_EQ(about->getNbReference(), 1) << "the editor's only; it is not shown";
    expectPanel(about, kAbout, sizeof kAbout / sizeof kAbout[0], editor);
    // Ties the accessor to row 0 of kAbout, just as the loop in the main panel's test does for its
    // fields.
    EXPECT_EQ(about->getView(0), editor->getBackButton());

    CTextLabel* label = editor->getVersionLabel();
    ASSERT_EQ(about->getView(1), label);
    // The text is spelled out, so a change of the label's version has to be made here too.
    EXPECT_STREQ(label->getText(), "1.3");
    EXPECT_EQ(label->getFont(), kNormalFontVeryBig);
    EXPECT_STREQ(label->getFont()->getName(), "Helvetica");
    EXPECT_EQ(label->getFont()->getSize(), 18);
    EXPECT_EQ(label->getFontColor(), MakeCColor(255, 255, 255, 255));
    EXPECT_TRUE(label->getTransparency());
    EXPECT_EQ(label->getStyle(), 0);
}

// Each pair is compared once, as j starts after i. Neighbours may share an edge: knob 0 ends at
// 66, where switch 1 begins. The union must equal the area exactly, so a control that strays
// outside fails, and so does one that no longer reaches an edge it defined, such as the About
// button's right edge at 513.
TEST_F(EditorPanels, NoTwoRectanglesOfAPanelOverlapAndTheyKeepToTheirArea)
{
    struct Panel {
        CViewContainer* page;
        CRect area;
    };
    for (const Panel& p : {Panel{editor->getMainPage(), CRect(16, 11, 513, 156)},
                           Panel{editor->getAboutPage(), CRect(414, 7, 512, 97)}}) {
        // Starts empty and must not count as a point at the origin, or the union could never have
        // its left edge at 16.
        CRect used;
        for (long i = 0; i < p.page->getNbViews(); ++i) {
            const CRect& a = p.page->getView(i)->getViewSize();
            used.unite(a);
            for (long j = i + 1; j < p.page->getNbViews(); ++j)
                EXPECT_FALSE(a.rectOverlap(p.page->getView(j)->getViewSize())) << "views " << i << " and " << j;
        }
        EXPECT_EQ(used, p.area);
    }
}

// The LED's pixels in the frame: the panel's image with the LED strip's
// sub-image over it.
TEST_F(EditorPanels, TheClipLedShowsItsSecondImageWhileTheIndicatorIsOn)
{
    // Draws what open left dirty; the back buffer is read only after that.
    editor->idle();
    const CRect led(436, 41, 456, 61);
    auto expected = [&](int subImage) { return composed(128, led, 138, subImage); };
    auto shown = [&]() { return pixelsIn(frame()->getBackBuffer(), led); };
    // Guards the checks below: if both sub-images looked alike, they would pass whichever one was
    // shown.
    ASSERT_NE(expected(0), expected(1));
    EXPECT_EQ(shown(), expected(1));
    // Silence changes only the effect. The LED follows at the next idle, which polls the
    // indicator.
    processSilence();
    editor->idle();
    EXPECT_EQ(shown(), expected(0));
}

}  // namespace
}  // namespace editor
