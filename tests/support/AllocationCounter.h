#pragma once

// Linked into a test executable, this replaces its global allocation
// functions: it counts the allocations and releases made on any thread while a
// Counter lives, and makes allocations fail on demand while a Failure lives.
// In builds without sanitizers malloc and free are replaced too; the
// sanitizers bring their own, so there only new and delete are seen.
namespace allocation {

// Whether malloc, calloc, realloc and free are counted as well.
bool countsMalloc();

class Counter {
public:
    Counter();
    ~Counter();
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;

    // Allocations and releases since construction.
    long count() const;
};

// The same for the allocations and releases made on the thread that makes
// it, whatever other threads do meanwhile.
class ThreadCounter {
public:
    ThreadCounter();
    ~ThreadCounter();
    ThreadCounter(const ThreadCounter&) = delete;
    ThreadCounter& operator=(const ThreadCounter&) = delete;

    long count() const;

private:
    long own;
    long* outer;
};

// On the thread that makes it: the first `successes` allocations of new and
// new[] succeed and every later one fails (new throws std::bad_alloc, the
// nothrow forms return null), until the Failure is destroyed. malloc is left
// alone, so that the test framework can still report.
class Failure {
public:
    explicit Failure(int successes = 0);
    ~Failure();
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;

    // Allocations refused so far.
    int refused() const;
};

} // namespace allocation
