// Counts every call to the global allocation functions while the audio path
// and the parameter setters run, after the warm-up a host gives them.
#include "tests/robust/HostedEffect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

[[maybe_unused]] void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

// Counts allocations on every thread between construction and destruction.
class AllocationCounter {
public:
    AllocationCounter()
    {
        allocations = 0;
        counting = true;
    }
    ~AllocationCounter() { counting = false; }
    long count() const { return allocations.load(); }
};

}  // namespace

// The sanitizers bring their own allocator; there the replacement is left out
// and the tests below are skipped.
#if !defined(__SANITIZE_ADDRESS__)
#define LOWTIDE_COUNTS_ALLOCATIONS 1

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
    if (p)
        noteAllocation();
    __libc_free(p);
}

void* operator new(std::size_t size)
{
    noteAllocation();
    if (void* p = __libc_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align)
{
    noteAllocation();
    if (void* p = __libc_memalign(static_cast<std::size_t>(align), size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept
{
    if (p)
        noteAllocation();
    __libc_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
#else
#define LOWTIDE_COUNTS_ALLOCATIONS 0
#endif

class RealtimeSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!LOWTIDE_COUNTS_ALLOCATIONS)
            GTEST_SKIP() << "allocation counting is left out of sanitizer builds";
        for (std::size_t k = 0; k < host.in.size(); ++k)
            host.in[k] = 0.9f * std::sin(0.013f * static_cast<float>(k)) * ((k / 3000) % 2 ? 1.0f : 0.02f);
    }

    HostedEffect host;
};

TEST_F(RealtimeSafety, TheCounterSeesAnAllocation)
{
    AllocationCounter counter;
    delete new int(3);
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
