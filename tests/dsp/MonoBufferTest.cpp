/*
 * Checks how a sample buffer ties its contents to its length: asking for the current length keeps
 * the samples, while asking for another length leaves zeros to work on. Storage outlives a shorter
 * length, so going back up to a length it has held needs no new memory. When growth fails, the
 * calls return false and the old samples, length and pointer stay.
 */
#include "dsp/MonoBuffer.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MonoBuffer, StartsAsOneZero)
{
    MonoBuffer b;
    EXPECT_EQ(b.GetSize(), 1);
    ASSERT_NE(b.GetData(), nullptr);
    EXPECT_EQ(b.GetData()[0], 0.0);
}

TEST(MonoBuffer, SameLengthKeepsTheContentsAndAnotherLengthZeroesThem)
{
    const std::vector<double> src = {1, 2, 3, 4};
    MonoBuffer b;
    b.Set(src.data(), 4);
    b.CheckBuffer(4);
    EXPECT_EQ(std::vector<double>(b.GetData(), b.GetData() + 4), src);
    b.CheckBuffer(3);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(std::vector<double>(b.GetData(), b.GetData() + 3), std::vector<double>(3, 0.0));
    // Back to a longer length that fits the kept storage: still zeros, not the old samples.
    b.Resize(4);
    EXPECT_EQ(std::vector<double>(b.GetData(), b.GetData() + 4), std::vector<double>(4, 0.0));
}

TEST(MonoBuffer, LengthFormsWorkOnZerosAfterAChangeOfLength)
{
    const std::vector<double> src = {1, -2, 3};
    MonoBuffer b;
    b.Set(src.data(), 3);
    std::vector<double> dst(5, 9.0);
    // Asking for 5 samples from a buffer of 3 changes its length, so zeros come out; the 9.0 fill
    // proves they were written.
    b.Get(dst.data(), 5);
    EXPECT_EQ(dst, std::vector<double>(5, 0.0));

    b.Set(src.data(), 3);
    b.Add(src.data(), 3);
    b.Scale(0.5);
    b.Shift(1.0);
    b.GetInverted(dst.data());
    // Per sample, (x + x) * 0.5 + 1 is x + 1, giving 2, -1, 4 before the sign flips.
    EXPECT_EQ(std::vector<double>(dst.begin(), dst.begin() + 3), (std::vector<double>{-2, 1, -4}));
    b.Multiply(src.data(), 2); // new length: zeros times src
    std::vector<double> two(2, 9.0);
    b.Get(two.data());
    EXPECT_EQ(two, std::vector<double>(2, 0.0));
}

TEST(MonoBuffer, LengthSeenBeforeDoesNotReallocate)
{
    MonoBuffer b;
    b.Resize(512);
    const double* storage = b.GetData();
    b.Resize(64);
    b.Resize(512);
    b.Resize(300);
    EXPECT_EQ(b.GetData(), storage);
}

} // namespace

namespace {

TEST(MonoBuffer, GrowingWithoutMemoryKeepsTheOldBufferAndReportsIt)
{
    const std::vector<double> src = {1, 2, 3, 4};
    MonoBuffer b;
    ASSERT_TRUE(b.Set(src.data(), 4));
    const double* storage = b.GetData();
    const std::vector<double> longer(1000, 7.0);
    std::vector<double> dst(1000, 9.0);
    bool grew, set, got;
    {
        // Allocation fails only inside this scope. The long vectors are built before it and the
        // results checked after it, because the vectors need memory themselves.
        allocation::Failure noMemory;
        grew = b.CheckBuffer(1000);
        set = b.Set(longer.data(), 1000);
        got = b.Get(dst.data(), 1000);
    }
    EXPECT_FALSE(grew);
    EXPECT_FALSE(set);
    EXPECT_FALSE(got);
    EXPECT_EQ(b.GetData(), storage);
    EXPECT_EQ(b.GetSize(), 4);
    EXPECT_EQ(std::vector<double>(b.GetData(), b.GetData() + 4), src);
    EXPECT_EQ(dst, std::vector<double>(1000, 0.0)) << "a new length reads as zeros, memory or not";
    // A length that fits the storage needs no memory.
    {
        // Three samples fit the storage that already holds four.
        allocation::Failure noMemory;
        grew = b.CheckBuffer(3);
    }
    EXPECT_TRUE(grew);
    // With memory again it grows.
    EXPECT_TRUE(b.Set(longer.data(), 1000));
    EXPECT_EQ(std::vector<double>(b.GetData(), b.GetData() + 1000), longer);
}

} // namespace
