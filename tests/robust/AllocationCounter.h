#pragma once

// Counts every call to the global allocation functions (malloc, calloc,
// realloc, free and every operator new and delete) on every thread, in the
// executable and in every library it loads, while an AllocationCounter lives.
// The sanitizers bring their own allocator: there the replacements are left
// out and kAllocationCounting is false.
class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    long count() const;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAllocationCounting = false;
#else
constexpr bool kAllocationCounting = true;
#endif
