// A host thread switches a block while the audio thread processes it.
#include "dsp/SoftBypass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// At 50 Hz a fade lasts a single sample, so a switch out followed at once by
// a switch in meets the end of the fade-out again and again. Each time, once
// the threads are quiet, a bypass switched in must be running.
TEST(Concurrency, ASwitchMadeWhileAFadeEndsIsNeverLost)
{
    SoftBypass b;
    b.SetFs(50.0);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> consistent{true};
    std::thread audio([&] {
        const double dry = 0.0;
        while (!stop.load(std::memory_order_relaxed)) {
            if (b.IsActive()) {
                double x = 1.0;
                b.senddry(&dry, 1);
                b.process(&x, 1);
            }
            consistent.store(!(b.GetState() == 1.0 && !b.IsActive()), std::memory_order_relaxed);
            blocks.fetch_add(1, std::memory_order_release);
        }
    });
    int lost = 0;
    for (int round = 0; round < 20000; ++round) {
        b.SetState(0.0);
        // A varying pause, so that the switch in lands at every point of the
        // audio thread's block.
        for (volatile int spin = 0; spin < round % 64; ++spin) {
        }
        b.SetState(1.0);
        // Two whole blocks after the switch, the state is settled.
        const long seen = blocks.load(std::memory_order_acquire);
        while (blocks.load(std::memory_order_acquire) < seen + 2) {
        }
        if (!consistent.load(std::memory_order_relaxed))
            ++lost;
    }
    stop = true;
    audio.join();
    EXPECT_EQ(lost, 0);
}

} // namespace
