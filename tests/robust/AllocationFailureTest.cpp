// Every allocation that a longer block makes on the audio thread may fail:
// the block then comes out as silence or as sound, never as an exception in
// the host's frame, and the next block with memory again runs as usual.
#include "tests/robust/HostedEffect.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

float peak(const std::vector<float>& v, int n)
{
    float p = 0.0f;
    for (int k = 0; k < n; ++k)
        p = std::max(p, std::fabs(v[static_cast<std::size_t>(k)]));
    return p;
}

TEST(AllocationFailure, NoFailedAllocationOfALongerBlockThrowsIntoTheHost)
{
    // Longer than the work buffer of construction, so every buffer grows.
    constexpr int kLong = 4096;
    int refused = 1;
    int successes = 0;
    for (; refused > 0 && successes < 1000; ++successes) {
        SCOPED_TRACE(::testing::Message() << "the first " << successes << " allocations succeed");
        HostedEffect host(kLong);
        for (int k = 0; k < kLong; ++k)
            host.in[static_cast<std::size_t>(k)] = 0.5f * std::sin(0.01f * static_cast<float>(k));
        bool threw = false;
        {
            allocation::Failure failure(successes);
            try {
                host.run(kLong);
            } catch (...) {
                threw = true;
            }
            refused = failure.refused();
        }
        ASSERT_FALSE(threw);
        for (int k = 0; k < kLong; ++k) {
            ASSERT_TRUE(std::isfinite(host.left[static_cast<std::size_t>(k)])) << "sample " << k;
            ASSERT_EQ(host.left[static_cast<std::size_t>(k)], host.right[static_cast<std::size_t>(k)]);
        }
        if (successes == 0) {
            EXPECT_EQ(peak(host.left, kLong), 0.0f) << "no work buffer: silence";
        }

        host.run(kLong);
        EXPECT_GT(peak(host.left, kLong), 1e-3f) << "with memory again the amp plays";
    }
    EXPECT_EQ(refused, 0) << "the block needs fewer than " << successes << " allocations";
    EXPECT_GT(successes, 10) << "each buffer of the chain has had its failure";
}

// Construction, the editor's included: every allocation of it may fail, and
// the failure comes out as std::bad_alloc with nothing left behind (the
// sanitizer build sees a leak or a second delete), or the effect is whole.
TEST(AllocationFailure, ConstructionThatRunsOutOfMemoryThrowsAndLeavesNothingBehind)
{
    int refused = 1;
    int successes = 0;
    for (; refused > 0 && successes < 2000; ++successes) {
        SCOPED_TRACE(::testing::Message() << "the first " << successes << " allocations succeed");
        AudioEffect* made = nullptr;
        bool threw = false;
        {
            allocation::Failure failure(successes);
            try {
                made = createEffectInstance(VstHost::callback);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            refused = failure.refused();
        }
        EXPECT_NE(threw, made != nullptr);
        if (made) {
            EXPECT_EQ(made->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);
            delete made;
        }
    }
    EXPECT_EQ(refused, 0) << "construction needs fewer than " << successes << " allocations";
    EXPECT_GT(successes, 5);
}

} // namespace
