// The unit's editor in a real X server, opened as the unit's view opens it:
// the Effect found through the private property, its editor opened in a
// window of the host's and idled as the view's timer idles it, and a user's
// pointer through XTest. What the host's listener hears of each gesture, and
// what reaches the effect, is recorded.
#include "dsp/ParameterIndex.h"
#include "platform/vst/AEffEditor.h"
#include "tests/au/OpenedUnit.h"
#include "tests/gui/XServerTest.h"
#include "tests/gui/XUser.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Event = UnitListener::Event;

class AUEditorInX : public kit::XServerTest {
protected:
    void SetUp() override
    {
        connect();
        ASSERT_NE(display, nullptr);
        user.reset(new kit::XUser(display));
        ASSERT_TRUE(user->hasXTest());
        hostWindow = mapHostWindow();
        ASSERT_NE(bundle().component(), nullptr);
        ASSERT_EQ(unit.open(bundle().component()), noErr);
        effect = effectOf(unit);
        ASSERT_NE(effect, nullptr);
        editor = effect->getEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(hostWindow))));
        ASSERT_TRUE(idleUntil([this] { return children() == 1; })) << "no window of the editor's";
        EffectSpy::install(effect->getAeffect());
        listener.reset(new UnitListener(unit.unit()));
    }
    void TearDown() override
    {
        listener.reset();
        if (editor && editor->isOpen())
            editor->close();
        unit.close();
        user.reset();
        if (display && hostWindow)
            XDestroyWindow(display, hostWindow);
        disconnect();
    }

    int children() const { return XServerTest::children(hostWindow); }
    // The view's timer: an idle every few milliseconds until cond holds; at most 10 s.
    bool idleUntil(const std::function<bool()>& cond)
    {
        return XServerTest::idleUntil([this] { editor->idle(); }, cond, 5);
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            editor->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void click(int x, int y) { user->click(hostWindow, x, y, [this] { settle(); }); }
    void drag(int x, int y, int toX, int toY) { user->drag(hostWindow, x, y, toX, toY, [this] { settle(); }); }

    AudioUnitParameterValue unitValue(AudioUnitParameterID id)
    {
        AudioUnitParameterValue v = -1;
        EXPECT_EQ(unit.getParameter(id, v), noErr);
        return v;
    }

    // One gesture of `index`: its begin, a value notification for each
    // change, its end; each change reached the effect through the unit's own
    // SetParameter with the value that the editor's own setParameter had
    // already given the effect. The values notified, in order.
    std::vector<float> expectOneGesture(VstInt32 index, float before)
    {
        const std::vector<Event>& heard = listener->heard;
        EXPECT_GE(heard.size(), 3u);
        if (heard.size() < 3)
            return {};
        const AudioUnitParameterID id = static_cast<AudioUnitParameterID>(index);
        EXPECT_EQ(heard.front().type, kAudioUnitEvent_BeginParameterChangeGesture);
        EXPECT_EQ(heard.back().type, kAudioUnitEvent_EndParameterChangeGesture);
        std::vector<float> values;
        for (const Event& e : heard) {
            EXPECT_EQ(e.id, id);
            if (e.type == kAudioUnitEvent_ParameterValueChange)
                values.push_back(e.value);
        }
        EXPECT_EQ(values.size(), heard.size() - 2) << "only value notifications between begin and end";

        std::vector<Set> expected;
        for (float v : values)
            expected.emplace_back(index, v);
        EXPECT_EQ(EffectSpy::setParameters, expected) << "the second run, one per change";
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(EffectSpy::heldBefore[i], values[i]) << "the first run, before it, with the same value";
            EXPECT_NE(values[i], i == 0 ? before : values[i - 1]) << "a change at each step";
        }
        if (!values.empty()) {
            EXPECT_EQ(unitValue(id), values.back());
            EXPECT_EQ(effect->getParameter(index), values.back());
        }
        return values;
    }

    std::unique_ptr<kit::XUser> user;
    Window hostWindow = 0;
    HostedAudioUnit unit;
    AudioEffect* effect = nullptr;
    AEffEditor* editor = nullptr;
    std::unique_ptr<UnitListener> listener;
};

TEST_F(AUEditorInX, DraggingAKnobOrASliderIsOneGestureWithANotificationPerChange)
{
    struct Case {
        const char* control;
        VstInt32 index;
        int x, y, toX, toY;  // toY relative to y
        bool rises;
    };
    // The handle of EQ band 3 stands where its value puts it on a travel of 72
    // pixels from y 78.
    const float band = effect->getParameter(kEqBand3Param);
    const int handle = 78 + static_cast<int>((1.0f - band) * 72.0f) + 2;
    const Case cases[] = {
        {"Gain knob, up", kGainParam, 41, 36, 41, -50, true},
        {"EQ band 3 slider, down", kEqBand3Param, 301, handle, 301, 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        listener->heard.clear();
        EffectSpy::install(effect->getAeffect());
        const float before = effect->getParameter(c.index);
        drag(c.x, c.y, c.toX, c.y + c.toY);
        const std::vector<float> values = expectOneGesture(c.index, before);
        EXPECT_GE(values.size(), 2u) << "a drag in five steps changes the value more than once";
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_EQ(values[i] > values[i - 1], c.rises) << i;
    }
    // The window after both drags, for a person to look at.
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    EXPECT_TRUE(kit::writePng(user->pixels(hostWindow, width, height), width, height,
                              std::string(LOWTIDE_PICTURE_DIR) + "/au-editor-after-drags.png"));
}

TEST_F(AUEditorInX, ClickingAButtonIsOneGestureWithOneNotification)
{
    const float before = effect->getParameter(kBrightParam);
    click(316, 26);
    const std::vector<float> values = expectOneGesture(kBrightParam, before);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], before != 0.0f ? 0.0f : 1.0f);
}

TEST_F(AUEditorInX, ThePanelButtonsAreNoParametersOfTheUnit)
{
    click(489, 73);  // About
    click(477, 16);  // back
    EXPECT_TRUE(listener->heard.empty());
    EXPECT_TRUE(EffectSpy::setParameters.empty());
}

TEST_F(AUEditorInX, AnAutomationOutsideAGestureIsWrappedInAGestureOfItsOwn)
{
    // As an editor control that reports a value without beginning an edit would.
    const float before = effect->getParameter(kDeepParam);
    const float value = before != 0.0f ? 0.0f : 1.0f;
    effect->setParameterAutomated(kDeepParam, value);
    settle();
    EXPECT_EQ(expectOneGesture(kDeepParam, before), std::vector<float>{value});
}

}  // namespace
