// A host thread sets parameters while the user-interface thread opens,
// idles and closes the editor: no data race (run under ThreadSanitizer), no
// control touched after it is gone (run under AddressSanitizer), and no
// control left showing an older value than the effect holds.

#include "EditorFixture.h"

#include "platform/gui/CControl.h"

#include <atomic>
#include <thread>
#include <vector>

namespace editor {
namespace {

using EditorThreads = EditorTest;

TEST_F(EditorThreads, ParametersSetFromAHostThreadWhileTheEditorOpensIdlesAndCloses)
{
    std::atomic<bool> done(false);
    std::atomic<int> sets(0);
    std::thread automation([&] {
        for (int r = 0; !done.load(); ++r) {
            effect->setParameter(r % 23 - 1, static_cast<float>(r % 101) / 100.0f);
            sets.fetch_add(1);
        }
    });
    for (int round = 0; round < 60; ++round) {
        open();
        for (int i = 0; i < 3; ++i)
            editor->idle();
        if (round % 3 == 0)
            editor->showAbout();
        close();
    }
    open();
    editor->idle();
    done.store(true);
    automation.join();
    EXPECT_GT(sets.load(), 60);
    for (VstInt32 i = 0; i < 20; ++i) {
        const float stored = effect->getParameter(i);
        const float shown = control(i)->getValue();
        if (i == 6 || i == 7 || i == 10)
            EXPECT_TRUE(shown == stored || shown == (stored >= 0.5f ? 1.0f : 0.0f)) << i;
        else
            EXPECT_EQ(shown, stored) << i;
    }
}

// Hosts build and destroy plug-in instances on whatever thread they like,
// several at once: each editor takes and drops the kit's shared bundle and
// sets the class-wide knob mode. Run under ThreadSanitizer; the sanitizer
// build reports a leaked or twice-freed bundle.
TEST(EffectThreads, EffectsBuiltAndDestroyedOnSeveralThreadsAtOnce)
{
    ASSERT_EQ(VSTGUI::gBundleRef, nullptr) << "no editor before the test";
    const int kThreads = 4;
    std::atomic<int> ready(0);
    std::vector<std::thread> hosts;
    std::atomic<int> withEditor(0);
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            for (int round = 0; round < 6; ++round) {
                AudioEffect* effect = createEffectInstance(nullptr);
                if (effect->getEditor())
                    withEditor.fetch_add(1);
                EXPECT_FALSE(VSTGUI::getBundlePath().empty());
                delete effect;
            }
        });
    for (std::thread& t : hosts)
        t.join();
    EXPECT_EQ(withEditor.load(), kThreads * 6);
    EXPECT_EQ(AEffGUIEditor::knobMode, kLinearMode);
    EXPECT_EQ(VSTGUI::gBundleRef, nullptr) << "the last editor released it";
}

}  // namespace
}  // namespace editor
