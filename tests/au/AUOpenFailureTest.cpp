// The open selector of the LowtideAU bundle while memory runs out at every
// allocation in turn: each failed open answers -108, leaves no instance and
// leaks nothing (the sanitizer build checks), and the mutex is free again.
#include "host/au/AudioUnitBundle.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AUOpenFailure, EveryAllocationThatFailsMakesTheOpenAnswerMemFullWithNoInstance)
{
    AudioUnitBundle bundle;
    std::string error;
    ASSERT_TRUE(bundle.load(LOWTIDE_AU_BUNDLE, error)) << error;

    bool opened = false;
    int refusedOpens = 0;
    for (int successes = 0; !opened && successes < 100000; ++successes) {
        AudioUnit instance = nullptr;
        OSStatus status = noErr;
        int refused = 0;
        {
            allocation::Failure failure(successes);
            status = OpenAComponent(bundle.component(), &instance);
            refused = failure.refused();
        }
        if (status == noErr) {
            opened = true;
            EXPECT_NE(instance, nullptr);
            EXPECT_EQ(CloseComponent(instance), noErr);
            break;
        }
        SCOPED_TRACE(::testing::Message() << "the first " << successes << " allocations succeed");
        EXPECT_GT(refused, 0);
        EXPECT_EQ(status, memFullErr);
        EXPECT_EQ(instance, nullptr);
        ++refusedOpens;
    }
    EXPECT_TRUE(opened);
    EXPECT_GT(refusedOpens, 10) << "the open allocates the effect, its presets and its elements";

    // Nothing of a failed open is left behind: the next one is as the first.
    AudioUnit instance = nullptr;
    ASSERT_EQ(OpenAComponent(bundle.component(), &instance), noErr);
    EXPECT_EQ(CloseComponent(instance), noErr);
}

}  // namespace
