// Counts every call to the allocation functions while the audio path and the
// parameter setters run, after the warm-up a host gives them.
#include "tests/robust/AllocationCounter.h"
#include "tests/robust/HostedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

class RealtimeSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kAllocationCounting)
            GTEST_SKIP() << "allocation counting is left out of sanitizer builds";
        for (std::size_t k = 0; k < host.in.size(); ++k)
            host.in[k] = 0.9f * std::sin(0.013f * static_cast<float>(k)) * ((k / 3000) % 2 ? 1.0f : 0.02f);
    }

    HostedEffect host;
};

TEST_F(RealtimeSafety, TheCounterSeesAnAllocation)
{
    AllocationCounter counter;
    // Through a volatile pointer, so that the pair is not optimised away.
    int* volatile p = new int(3);
    delete p;
    EXPECT_EQ(counter.count(), 2);
}

TEST_F(RealtimeSafety, NoAllocationForBlocksUpToTheLongestSeenAtAnyRateAlreadySet)
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f};
    constexpr int kLongest = 4096;
    // Warm-up as a host does it: each rate set once, one block of the longest length.
    for (float rate : rates) {
        host.setRate(rate);
        host.run(kLongest);
    }

    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, kLongest);
    AllocationCounter counter;
    for (int round = 0; round < 8; ++round) {
        host.setRate(rates[round % 4]);
        for (int block = 0; block < 40; ++block)
            host.run(length(random));
        host.run(kLongest);
        host.run(0);
        host.run(1);
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(RealtimeSafety, NoAllocationInParameterAndProgramChanges)
{
    host.run(512);
    AllocationCounter counter;
    for (int program = 0; program < 10; ++program) {
        host.fx->setProgram(program);
        for (int i = 0; i < 20; ++i) {
            host.fx->setParameter(i, 0.1f * static_cast<float>(program));
            host.fx->setParameterAutomated(i, 1.0f - 0.1f * static_cast<float>(program));
        }
        // Every change then reaches the chain on the audio thread.
        host.run(256);
    }
    EXPECT_EQ(counter.count(), 0);
}
