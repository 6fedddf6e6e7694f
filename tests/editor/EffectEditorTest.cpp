// The editor object: its size, both directions of parameter traffic, the clip
// LED's poll, the panel switch, and opening again after a close.

#include "EditorFixture.h"

#include "editor/CMyKickButton.h"
#include "platform/gui/CMovieBitmap.h"
#include "platform/gui/CViewContainer.h"

namespace editor {
namespace {

// What a parameter change can leave behind in a control. Comparison is exact, since a control that
// nobody touched keeps the very same floats.
struct ControlState {
    float value;
    float oldValue;
    bool dirty;
    bool operator==(const ControlState& o) const
    {
        return value == o.value && oldValue == o.oldValue && dirty == o.dirty;
    }
};

// Keeps the order of the controls given, so two snapshots of the same list can be compared as
// whole vectors.
std::vector<ControlState> states(const std::vector<CControl*>& controls)
{
    std::vector<ControlState> out;
    for (const CControl* c : controls)
        out.push_back({c->getValue(), c->getOldValue(), c->isDirty()});
    return out;
}

// Counts its draws: drawn only when it or everything around it is redrawn.
class DrawProbe : public CView {
public:
    explicit DrawProbe(const CRect& r) : CView(r) {}
    // Paints nothing and only counts. The probe is never marked dirty itself, so the count stays
    // put while idle redraws single controls.
    void draw(CDrawContext*) override { ++draws; }
    int draws = 0;
};

// The size must be known before open, because a host asks for it to make its window. The null
// frame and main page show that asking built nothing.
TEST_F(EditorTest, TakesTheSizeOfTheMainPanelsImageAndTheLinearKnobMode)
{
    int w = 0, h = 0;
    imageSize(128, w, h);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, h);
    EXPECT_EQ(rect->right, w);
    EXPECT_EQ(AEffGUIEditor::knobMode, kLinearMode);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getMainPage(), nullptr);
    // The whole word is compared, so an additional flag fails the test just as a lost one does.
    EXPECT_EQ(effect->getAeffect()->flags, effFlagsHasEditor | effFlagsCanMono | effFlagsCanReplacing);
}

TEST_F(EditorTest, SetParameterWhileClosedChangesNothing)
{
    // The second round repeats the calls after controls have existed and been destroyed, when a
    // pointer left over from the first open would be used.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before the first open" : "after a close");
        // Indices with a control (0, 6, 19) and without one (20, 22, -1). The effect gets 0.3 and
        // the editor 0.7, so the control's value after open tells which of the two was kept.
        for (VstInt32 index : {0, 6, 19, 20, 22, -1}) {
            effect->setParameter(index, 0.3f);
            editor->setParameter(index, 0.7f);
        }
        EXPECT_EQ(editor->getFrame(), nullptr);
        open();
        EXPECT_EQ(control(0)->getValue(), 0.3f) << "open reads what the effect stored meanwhile";
        close();
        EXPECT_EQ(editor->getFrame(), nullptr);
    }
}

// Beyond the host's parameters the effect stores nothing, and still tells
// the editor, whether the call is the object's own or comes through the
// AEffect's entry as a host makes it.
TEST_F(EditorTest, IndicesWithoutAControlOnlyMarkTheFrameDirty)
{
    open();
    AEffect* aeffect = effect->getAeffect();
    for (bool throughTheEntry : {false, true}) {
        // 22, 34 and 35 are tags of real controls, the LED and the two panel buttons, yet a
        // parameter call must not reach them either.
        for (VstInt32 index : {22, 20, -1, 34, 35, 1000}) {
            SCOPED_TRACE(::testing::Message() << index << (throughTheEntry ? " through the entry" : ""));
            // Cleans the frame, so that the dirty mark found after the call can only come from the
            // call.
            editor->idle();
            ASSERT_FALSE(frame()->isDirty());
            const std::vector<ControlState> before = states(mainControls());
            if (throughTheEntry)
                aeffect->setParameter(aeffect, index, 0.7f);
            else
                effect->setParameter(index, 0.7f);
            EXPECT_EQ(states(mainControls()), before);
            EXPECT_TRUE(frame()->isDirty());
        }
    }
}

// A stored 0.5 shows 1 with old value 0, and a stored 0.49 shows 0 with old value 1. As the old
// value is the opposite of the new one, the control counts as changed even when its state stays
// the same.
TEST_F(EditorTest, OnOffParametersRoundAtOneHalfWithTheOppositeOldValue)
{
    struct Case {
        float stored;
        float shown;
    };
    const Case cases[] = {{0.5f, 1.0f}, {0.49f, 0.0f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {0.3f, 0.0f}, {0.75f, 1.0f}};
    open();
    for (VstInt32 index : {6, 7, 10}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "parameter " << index << " stored " << c.stored);
            // Twice: a button that already shows the state is redrawn as well.
            for (int again = 0; again < 2; ++again) {
                editor->idle();
                // Without a clean control at the start, the dirty check below would prove nothing.
                ASSERT_FALSE(control(index)->isDirty());
                effect->setParameter(index, c.stored);
                EXPECT_EQ(control(index)->getValue(), c.shown);
                EXPECT_EQ(control(index)->getOldValue(), 1.0f - c.shown);
                EXPECT_TRUE(control(index)->isDirty());
                EXPECT_EQ(effect->getParameter(index), c.stored) << "the effect keeps the value unrounded";
            }
        }
    }
    // Every other control takes the stored value as it is.
    for (VstInt32 index : {1, 19, 0, 11}) {
        effect->setParameter(index, 0.3f);
        EXPECT_EQ(control(index)->getValue(), 0.3f) << index;
    }
}

// The editor asks the effect for the value instead. For parameter 6 the effect holds 0.2 and the
// call brings 1.0: the button shows 0, where using the argument would have given 1.
TEST_F(EditorTest, TheValueThatComesWithSetParameterIsNotUsed)
{
    open();
    struct Case {
        VstInt32 index;
        float stored;
        float argument;
        float shown;
    };
    const Case cases[] = {{3, 0.25f, 0.9f, 0.25f}, {6, 0.2f, 1.0f, 0.0f}, {19, 1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        effect->setParameter(c.index, c.stored);
        editor->setParameter(c.index, c.argument);
        EXPECT_EQ(control(c.index)->getValue(), c.shown) << c.index;
    }
}

TEST_F(EditorTest, IdlePollsTheClipIndicatorAndRedrawsOnlyWhenItChanged)
{
    open();
    // Below all the controls, which end at 156, so redrawing one of them never touches the probe.
    // The panel owns it once it is added, which is why the test doesn't delete it.
    DrawProbe* probe = new DrawProbe(CRect(0, 170, 10, 180));
    editor->getMainPage()->addView(probe);
    // Gets the first drawing after open out of the way, before the counter is reset.
    editor->idle();

    // Unchanged: nothing more is drawn than what was dirty, and that is drawn.
    probe->draws = 0;
    // Marks the knob dirty without valueChanged, so the effect hears nothing and only the
    // redrawing of the control is tested.
    control(2)->setValue(0.9f);
    editor->idle();
    EXPECT_EQ(editor->getClipLed()->getValue(), 0.0f);
    EXPECT_EQ(probe->draws, 0);
    EXPECT_FALSE(control(2)->isDirty()) << "the base idle still redraws what is dirty";

    // Lit by a loud block, out again after the hold.
    processLoud();
    ASSERT_EQ(effect->getParameter(22), 1.0f);
    editor->idle();
    EXPECT_EQ(editor->getClipLed()->getValue(), 1.0f);
    EXPECT_EQ(probe->draws, 1) << "the whole frame is redrawn";
    // The indicator is still on but hasn't changed since the last poll, so the count stays at 1.
    editor->idle();
    EXPECT_EQ(probe->draws, 1);
    processSilence();
    ASSERT_EQ(effect->getParameter(22), 0.0f);
    editor->idle();
    EXPECT_EQ(editor->getClipLed()->getValue(), 0.0f);
    EXPECT_EQ(probe->draws, 2);
}

// The hidden main panel is taken out of the frame but not destroyed. Its controls keep taking
// values, rounding included (0.2 shows as 0 on button 6), and are up to date when showGui brings
// them back.
TEST_F(EditorTest, ChangesWhileTheAboutPanelShowsReachTheHiddenControls)
{
    open();
    CViewContainer* main = editor->getMainPage();
    CViewContainer* about = editor->getAboutPage();
    ASSERT_EQ(frame()->getNbViews(), 1);
    EXPECT_EQ(frame()->getView(0), main);

    editor->showAbout();
    ASSERT_EQ(frame()->getNbViews(), 1);
    EXPECT_EQ(frame()->getView(0), about);
    EXPECT_TRUE(frame()->isDirty());
    EXPECT_EQ(main->getNbReference(), 1) << "the hidden panel lives on the editor's reference";
    editor->idle();

    effect->setParameter(2, 0.8f);
    effect->setParameter(6, 0.2f);
    EXPECT_EQ(control(2)->getValue(), 0.8f);
    EXPECT_EQ(control(6)->getValue(), 0.0f);

    editor->showGui();
    ASSERT_EQ(frame()->getNbViews(), 1);
    EXPECT_EQ(frame()->getView(0), main);
    EXPECT_EQ(about->getNbReference(), 1);
    editor->idle();
    EXPECT_EQ(control(2)->getValue(), 0.8f);
}

TEST_F(EditorTest, CloseThenOpenBuildsFreshPanelsWithTheCurrentValuesOnTheMainPanel)
{
    open();
    editor->showAbout();
    // Closed with the About panel showing, to prove that the next open doesn't resume there.
    close();
    EXPECT_EQ(editor->getFrame(), nullptr);

    // Distinct values from 0.2 up to 0.675, set while no control exists, so open is the only way
    // they can reach one.
    for (VstInt32 i = 0; i < 20; ++i)
        effect->setParameter(i, static_cast<float>(i) / 40.0f + 0.2f);
    effect->setParameter(7, 0.3f);  // unrounded: only a host sends it
    processLoud();
    open();
    ASSERT_EQ(frame()->getNbViews(), 1);
    EXPECT_EQ(frame()->getView(0), editor->getMainPage());
    // Twenty parameter controls, the LED and the About button.
    EXPECT_EQ(editor->getMainPage()->getNbViews(), 22);
    for (VstInt32 i = 0; i < 20; ++i)
        EXPECT_EQ(control(i)->getValue(), effect->getParameter(i)) << i;
    EXPECT_EQ(control(7)->getValue(), 0.3f) << "seeded unrounded";
    EXPECT_EQ(editor->getClipLed()->getValue(), 1.0f);
}

TEST_F(EditorTest, ValueChangedAutomatesEveryParameterAndSwitchesPanelsForTheButtons)
{
    open();
    for (VstInt32 i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        host.clear();
        editor->idle();
        // A different value for each parameter, from 0.05 to 0.81. The on/off parameters are no
        // exception: 6 gets 0.29, and the effect must store it as it came.
        const float v = 0.05f + static_cast<float>(i) / 25.0f;
        control(i)->setValue(v);
        editor->valueChanged(control(i));
        EXPECT_EQ(effect->getParameter(i), v);
        const std::vector<std::pair<VstInt32, float>> automated = hostCalls(audioMasterAutomate);
        // Fatal, since the next lines read element 0.
        ASSERT_EQ(automated.size(), 1u);
        EXPECT_EQ(automated[0].first, i);
        EXPECT_EQ(automated[0].second, v);
        EXPECT_TRUE(control(i)->isDirty());
        EXPECT_TRUE(frame()->isDirty());
        EXPECT_EQ(host.count(audioMasterBeginEdit) + host.count(audioMasterEndEdit), 0u)
            << "gestures are the controls' to bracket";
    }

    host.clear();
    struct Case {
        CControl* button;
        float value;
        CViewContainer* shown;
    };
    // Pressed and released values switch alike; only the button's tag decides. The repeated About
    // row checks that asking for the panel already shown leaves a single view in the frame.
    const Case cases[] = {
        {editor->getAboutButton(), 1.0f, editor->getAboutPage()}, {editor->getBackButton(), 1.0f, editor->getMainPage()},
        {editor->getAboutButton(), 0.0f, editor->getAboutPage()}, {editor->getAboutButton(), 0.0f, editor->getAboutPage()},
        {editor->getBackButton(), 0.0f, editor->getMainPage()},
    };
    for (const Case& c : cases) {
        c.button->setValue(c.value);
        editor->valueChanged(c.button);
        ASSERT_EQ(frame()->getNbViews(), 1);
        EXPECT_EQ(frame()->getView(0), c.shown) << "tag " << c.button->getTag() << " value " << c.value;
    }
    EXPECT_TRUE(host.calls().empty()) << "the panel buttons are no parameters";
}

// The editor reads the value back from the effect, so 0.61 can only appear on the control if the
// effect stored it before telling the editor.
TEST_F(EditorTest, EffectSetParameterTellsTheOpenEditorAfterStoringTheValue)
{
    open();
    for (VstInt32 i = 0; i < 20; ++i) {
        // These show 0 or 1, never 0.61; the program change below checks them with their rounding.
        if (i == 6 || i == 7 || i == 10)
            continue;
        effect->setParameter(i, 0.61f);
        EXPECT_EQ(control(i)->getValue(), 0.61f) << i;
    }
    // Loading a program must update the controls just as single parameter calls do.
    effect->setProgram(3);
    for (VstInt32 i = 0; i < 20; ++i)
        EXPECT_EQ(control(i)->getValue(), (i == 6 || i == 7 || i == 10) ? (effect->getParameter(i) >= 0.5f ? 1.0f : 0.0f)
                                                                         : effect->getParameter(i))
            << "program change, parameter " << i;
}

TEST_F(EditorTest, ASecondOpenStartsAgainAndTheEffectClosesAnOpenEditorWhenItGoes)
{
    open();
    open();
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->getNbViews(), 1);
    EXPECT_EQ(frame()->getView(0), editor->getMainPage());
    // With the editor still open; the address sanitizer build sees anything left behind.
    delete effect;
    // The editor goes with its effect, so both pointers would dangle while TearDown is still to
    // run.
    effect = nullptr;
    editor = nullptr;
}

// Uses no fixture, because EditorTest would put the build's real bundle in place. Without image
// 128 the size is 0 by 0, yet the panels are still built and parameters still arrive.
TEST(EditorWithoutImages, IsEmptyAndStillOpensIdlesAndCloses)
{
    // Has to be set before the effect is made, so that its editor looks for images here.
    VSTGUI::gBundleRef = new CBundle("/nonexistent/Lowtide.vst");
    {
        // The inner block destroys the effect and its editor before the bundle they use is
        // released.
        Effect effect(VstHost::callback);
        auto* editor = static_cast<EffectEditor*>(effect.getEditor());
        ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->right - rect->left, 0);
        EXPECT_EQ(rect->bottom - rect->top, 0);
        EXPECT_TRUE(editor->open(nullptr));
        ASSERT_NE(editor->getFrame(), nullptr);
        EXPECT_TRUE(editor->getFrame()->getViewSize().isEmpty());
        EXPECT_EQ(editor->getMainPage()->getNbViews(), 22);
        effect.setParameter(2, 0.4f);
        editor->idle();
        EXPECT_EQ(editor->getParamControl(2)->getValue(), 0.4f);
        editor->close();
    }
    // Gives back the reference that new created. The null after it leaves no bundle for later
    // tests, one of which asserts exactly that.
    VSTGUI::gBundleRef->forget();
    VSTGUI::gBundleRef = nullptr;
}

}  // namespace
}  // namespace editor
