#pragma once

#include <atomic>

// A setting that host threads store while the audio thread reads it, or the
// other way round: an atomic with relaxed ordering, so that each read sees a
// whole value written by someone, at the cost of a plain load or store. It
// orders nothing else; where a reader must see several values together, a
// flag with release and acquire ordering hands them over (BankCrossfade).
template <class T>
class Relaxed {
public:
    static_assert(std::atomic<T>::is_always_lock_free, "a relaxed setting must be a plain load and store");

    constexpr Relaxed(T v = T()) noexcept : value(v) {}
    Relaxed(const Relaxed& other) noexcept : value(other.load()) {}
    Relaxed& operator=(const Relaxed& other) noexcept
    {
        store(other.load());
        return *this;
    }
    Relaxed& operator=(T v) noexcept
    {
        store(v);
        return *this;
    }
    operator T() const noexcept { return load(); }

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T v) noexcept { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};
