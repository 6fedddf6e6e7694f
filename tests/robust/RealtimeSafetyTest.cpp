// Counts every call to the global allocation functions while the audio path
// and the parameter setters run, after the warm-up a host gives them (in
// sanitizer builds, which bring their own malloc, only new and delete).
#include "tests/robust/HostedEffect.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <random>
#include <thread>

using allocation::Counter;

class RealtimeSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t k = 0; k < host.in.size(); ++k)
            host.in[k] = 0.9f * std::sin(0.013f * static_cast<float>(k)) * ((k / 3000) % 2 ? 1.0f : 0.02f);
    }

    HostedEffect host;
};

TEST_F(RealtimeSafety, TheCounterSeesAnAllocation)
{
    // Through volatile pointers, so that the pairs are not optimised away.
    long newAndDelete = 0, mallocAndFree = 0;
    {
        Counter counter;
        int* volatile p = new int(3);
        delete p;
        newAndDelete = counter.count();
    }
    if (allocation::countsMalloc()) {
        Counter counter;
        void* volatile p = std::malloc(8);
        std::free(p);
        mallocAndFree = counter.count();
    }
    EXPECT_EQ(newAndDelete, 2);
    if (allocation::countsMalloc()) {
        EXPECT_EQ(mallocAndFree, 2);
    }
}

TEST_F(RealtimeSafety, TheThreadCounterSeesItsOwnThreadAlone)
{
    std::atomic<int> stage(0);
    std::thread other([&stage] {
        while (stage.load() != 1) {
        }
        int* volatile p = new int(4);
        delete p;
        stage.store(2);
    });
    long whileOtherAllocated = -1, afterOwn = -1;
    {
        allocation::ThreadCounter counter;
        stage.store(1);
        while (stage.load() != 2) {
        }
        whileOtherAllocated = counter.count();
        int* volatile p = new int(5);
        delete p;
        afterOwn = counter.count();
    }
    other.join();
    EXPECT_EQ(whileOtherAllocated, 0);
    EXPECT_EQ(afterOwn, 2);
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
    Counter counter;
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
    Counter counter;
    for (int program = 0; program < kFactoryProgramCount; ++program) {
        host.fx->setProgram(program);
        for (int i = 0; i < kNumParams; ++i) {
            host.fx->setParameter(i, 0.1f * static_cast<float>(program));
            host.fx->setParameterAutomated(i, 1.0f - 0.1f * static_cast<float>(program));
        }
        // Every change then reaches the chain on the audio thread.
        host.run(256);
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(RealtimeSafety, NoAllocationWhileRecoveringFromBadValues)
{
    host.run(512);
    const float program0Band1 = host.fx->getParameter(kEqBand1Param);
    int silentBlocks = 0;
    Counter counter;
    const float kept = host.in[100];
    for (int block = 0; block < 40; ++block) {
        host.in[100] = block % 7 == 2 ? std::nanf("") : kept;
        // A band so far beyond its range that its filter overflows, then the
        // program's value again.
        if (block == 10)
            host.fx->setParameter(kEqBand1Param, 100.0f);
        if (block == 12)
            host.fx->setParameter(kEqBand1Param, program0Band1);
        host.run(512);
        silentBlocks += std::all_of(host.left.begin(), host.left.begin() + 512, [](float v) { return v == 0.0f; });
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(silentBlocks, 0) << "the recovery ran";
}
