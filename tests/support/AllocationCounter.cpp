/*
 * Replaces the global allocation functions so that tests can count calls to them and make new
 * fail. Each form of new goes through allocate or allocateAligned, which first note the call, then
 * ask refuse whether it must fail, and only then get memory; each form of delete goes through
 * release. The malloc family, where replaced, notes calls but never refuses them. Counter reads a
 * total shared by all threads, while ThreadCounter and Failure work through thread-local state and
 * so must be destroyed on the thread that made them.
 */
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LOWTIDE_REPLACES_MALLOC 0
#else
#define LOWTIDE_REPLACES_MALLOC 1
#endif

namespace {

// The number of Counters alive; the shared total grows only while this is above zero.
std::atomic<int> counters{0};
std::atomic<long> allocations{0};

// Allocations that may still succeed on this thread; negative when none is
// made to fail.
thread_local int successesLeft = -1;
thread_local int refusedHere = 0;

// The count of the innermost ThreadCounter alive on this thread, or null.
thread_local long* threadCount = nullptr;

// Runs inside malloc and free, so it must not allocate, or it would call itself without end.
// Relaxed order is enough because only the totals matter.
void note()
{
    if (counters.load(std::memory_order_relaxed) > 0)
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (threadCount)
        ++*threadCount;
}

// Spends one allocation of the thread's budget. With successesLeft at 2, two calls take it to 1
// and 0 and pass; the third is refused, and so is each later one, since the value then stays at 0.
bool refuse()
{
    if (successesLeft < 0)
        return false;
    if (successesLeft > 0) {
        --successesLeft;
        return false;
    }
    ++refusedHere;
    return true;
}

} // namespace

#if LOWTIDE_REPLACES_MALLOC
// The C library's own entry points under other names, through which the replacements below reach
// the real allocator without calling themselves.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* __libc_memalign(std::size_t, std::size_t);
extern "C" void __libc_free(void*);

extern "C" void* malloc(std::size_t size)
{
    note();
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size)
{
    note();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size)
{
    note();
    return __libc_realloc(p, size);
}
extern "C" void free(void* p)
{
    // Freeing null releases nothing, so it is not counted.
    if (p)
        note();
    __libc_free(p);
}

namespace {
// These bypass the replaced malloc and free; otherwise one new would be counted twice.
void* rawAllocate(std::size_t size) { return __libc_malloc(size); }
void* rawAllocateAligned(std::size_t align, std::size_t size) { return __libc_memalign(align, size); }
void rawRelease(void* p) { __libc_free(p); }
} // namespace
#else
namespace {
void* rawAllocate(std::size_t size) { return std::malloc(size); }
// Rounds the size up: 20 bytes at alignment 16 become 35 / 16 * 16 = 32.
void* rawAllocateAligned(std::size_t align, std::size_t size)
{
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}
void rawRelease(void* p) { std::free(p); }
} // namespace
#endif

namespace {

void* allocate(std::size_t size) noexcept
{
    note();
    if (refuse())
        return nullptr;
    // new must return a non-null pointer even for size 0, whereas malloc(0) may return null, which
    // would look like a failure here.
    return rawAllocate(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t align) noexcept
{
    note();
    if (refuse())
        return nullptr;
    return rawAllocateAligned(static_cast<std::size_t>(align), size ? size : 1);
}

void release(void* p) noexcept
{
    if (p)
        note();
    rawRelease(p);
}

} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
// Passes through the single-object form, so an array counts as one allocation and fails the same
// way.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t align)
{
    if (void* p = allocateAligned(size, align))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return allocateAligned(size, align);
}
// Size and alignment can be ignored in all these forms, because free takes aligned blocks as well
// as plain ones.
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace allocation {

bool countsMalloc() { return LOWTIDE_REPLACES_MALLOC != 0; }

Counter::Counter()
{
    // The total is shared, so a new Counter restarts it for any other still alive.
    allocations = 0;
    counters.fetch_add(1);
}

Counter::~Counter() { counters.fetch_sub(1); }

long Counter::count() const { return allocations.load(); }

// Remembers the counter it displaces, whose count stands still until this one is gone. Nested
// counters must therefore end in reverse order of their making.
ThreadCounter::ThreadCounter() : own(0), outer(threadCount)
{
    threadCount = &own;
}

ThreadCounter::~ThreadCounter()
{
    threadCount = outer;
}

long ThreadCounter::count() const
{
    return own;
}

Failure::Failure(int successes)
{
    successesLeft = successes;
    refusedHere = 0;
}

// A negative value turns refusal off for the thread.
Failure::~Failure() { successesLeft = -1; }

int Failure::refused() const { return refusedHere; }

} // namespace allocation
