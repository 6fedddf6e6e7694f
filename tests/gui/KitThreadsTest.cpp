// Values, old values and dirty marks set from another thread while the
// user-interface thread idles and draws: no data race (run under
// ThreadSanitizer) and no lost update (the last value is the one shown).

#include "KitFixture.h"

#include "platform/gui/CAnimKnob.h"
#include "platform/gui/COnOffButton.h"

#include <atomic>
#include <thread>

namespace kit {
namespace {

using KitThreads = KitTest;

TEST_F(KitThreads, ValuesSetFromAnotherThreadWhileTheFrameDraws)
{
    bundle->writePngStrip(129, 50, 50, 76);
    bundle->writePngStrip(135, 20, 20, 2);
    openFrame(CRect(0, 0, 517, 182));
    CBitmap* strip = new CBitmap(129);
    CBitmap* button = new CBitmap(135);
    std::vector<CAnimKnob*> knobs;
    for (int i = 0; i < 8; ++i) {
        CAnimKnob* k = new CAnimKnob(CRect(50 * i, 0, 50 * i + 50, 50), editor, i, 76, 50, strip);
        frame->addView(k);
        knobs.push_back(k);
    }
    COnOffButton* onOff = new COnOffButton(CRect(0, 60, 20, 80), editor, 6, button);
    frame->addView(onOff);
    strip->forget();
    button->forget();

    const int rounds = 20000;
    std::atomic<bool> done(false);
    std::atomic<bool> idling(false);
    // As a host's automation thread drives the editor's setParameter; it
    // starts once the user-interface thread idles, so that the two overlap.
    std::thread automation([&] {
        while (!idling.load()) {
        }
        for (int r = 0; r < rounds; ++r) {
            CAnimKnob* k = knobs[static_cast<std::size_t>(r % 8)];
            k->setValue(static_cast<float>(r % 76) / 75.0f);
            const float on = (r & 1) ? 1.0f : 0.0f;
            onOff->setValue(on);
            onOff->setOldValue(1.0f - on);
            if (r % 100 == 0)
                frame->setDirty(true);
            (void)k->isDirty();
        }
        for (int i = 0; i < 8; ++i)
            knobs[static_cast<std::size_t>(i)]->setValue(static_cast<float>(i * 10) / 75.0f);
        onOff->setValue(1.0f);
        onOff->setOldValue(0.0f);
        done.store(true);
    });
    int idles = 0;
    while (!done.load()) {
        frame->idle();
        ++idles;
        idling.store(true);
    }
    automation.join();
    frame->idle();
    EXPECT_GT(idles, 0);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(pixel(frame->getBackBuffer(), 50 * i + 25, 25), stripColour(i * 10)) << "knob " << i;
        EXPECT_FALSE(knobs[static_cast<std::size_t>(i)]->isDirty());
    }
    EXPECT_EQ(pixel(frame->getBackBuffer(), 10, 70), stripColour(1));
}

// Every editor's constructor sets the class-wide knob mode; hosts build
// effects on several threads at once.
TEST_F(KitThreads, KnobModeSetOnSeveralThreadsAtOnce)
{
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            while (ready.load() < 4) {
            }
            for (int r = 0; r < 1000; ++r) {
                AEffGUIEditor::setKnobMode(kLinearMode);
                EXPECT_EQ(editor->getKnobMode(), kLinearMode);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(AEffGUIEditor::knobMode, kLinearMode);
}

}  // namespace
}  // namespace kit
