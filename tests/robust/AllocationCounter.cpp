/*
 * Replaces the C allocation functions and the global operators new and delete with versions that
 * add one to a shared total, then pass the request to glibc's own __libc_ entry points. An
 * AllocationCounter turns the counting on for its lifetime and reads the total. Switch and total
 * are globals, so counters share them: a second one restarts the total of the first, and the end
 * of either stops the counting for both.
 */
#include "tests/robust/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Constant-initialised, so allocations made during static initialisation already find valid
// values.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

[[maybe_unused]] void noteAllocation()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

AllocationCounter::AllocationCounter()
{
    // Zeroed before the switch goes on; the other way round, a call from another thread in between
    // would be lost.
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

long AllocationCounter::count() const
{
    return allocations.load();
}

#if !defined(__SANITIZE_ADDRESS__)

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
    // Freeing null releases nothing and is not counted.
    if (p)
        noteAllocation();
    __libc_free(p);
}

void* operator new(std::size_t size)
{
    noteAllocation();
    // Calling malloc here would count one new twice. A size of 0 becomes 1, so null can only mean
    // failure.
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
    // Takes blocks from __libc_malloc and __libc_memalign alike, so the aligned forms can forward
    // here; new then delete counts 2.
    __libc_free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { operator delete(p); }

#endif
