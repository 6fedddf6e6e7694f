/*
 * Holds one block of samples and applies element-wise arithmetic to it. The forms without a length
 * work over the current size; those with one hand the same operation to Resized and pass on its
 * answer, false when the length could not be had. Storage grows when needed but is not given back
 * before destruction, so returning to an earlier length needs no allocation.
 */
#include "dsp/MonoBuffer.h"

#include <new>

namespace {

// What a new length would have given, when it could not be had.
bool zeros(double* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = 0.0;
    // Always false, so that after || the caller still reports the failure although dst has been
    // filled.
    return false;
}

} // namespace

// Starts with one real sample, so data and size agree from the outset.
MonoBuffer::MonoBuffer() : data(new double[1]), size(1), capacity(1) { data[0] = 0.0; }

MonoBuffer::~MonoBuffer()
{
    delete[] data;
    data = nullptr;
}

bool MonoBuffer::CheckBuffer(int n)
{
    // An unchanged length keeps the contents, which lets sums build up over several calls.
    if (n == size)
        return true;
    // Going from 512 to 64 and back to 512 allocates nothing the second time, since capacity stays
    // 512.
    if (n > capacity) {
        // Allocated before the old storage goes, so a failure leaves it whole.
        double* grown = new (std::nothrow) double[n];
        if (!grown)
            return false;
        delete[] data;
        data = grown;
        capacity = n;
    }
    size = n;
    // Old samples do not survive a change of length, even a shorter one.
    for (int i = 0; i < n; ++i)
        data[i] = 0.0;
    return true;
}

void MonoBuffer::Clear()
{
    for (int i = 0; i < size; ++i)
        data[i] = 0.0;
}
bool MonoBuffer::Clear(int n) { return Resized(n, [&] { Clear(); }); }

void MonoBuffer::Set(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] = src[i];
}
bool MonoBuffer::Set(const double* src, int n) { return Resized(n, [&] { Set(src); }); }

void MonoBuffer::SetInverted(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] = -src[i];
}
bool MonoBuffer::SetInverted(const double* src, int n) { return Resized(n, [&] { SetInverted(src); }); }

void MonoBuffer::Get(double* dst) const
{
    for (int i = 0; i < size; ++i)
        dst[i] = data[i];
}
// Not const, as it may resize. A new length yields zeros whether or not the storage could be had;
// only the answer differs.
bool MonoBuffer::Get(double* dst, int n) { return Resized(n, [&] { Get(dst); }) || zeros(dst, n); }

void MonoBuffer::GetInverted(double* dst) const
{
    for (int i = 0; i < size; ++i)
        dst[i] = -data[i];
}
bool MonoBuffer::GetInverted(double* dst, int n) { return Resized(n, [&] { GetInverted(dst); }) || zeros(dst, n); }

void MonoBuffer::Add(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] += src[i];
}
// At a new length the sum starts from zeros, so the result is src itself.
bool MonoBuffer::Add(const double* src, int n) { return Resized(n, [&] { Add(src); }); }

void MonoBuffer::Subtract(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] -= src[i];
}
bool MonoBuffer::Subtract(const double* src, int n) { return Resized(n, [&] { Subtract(src); }); }

void MonoBuffer::Multiply(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] *= src[i];
}
// At a new length the product is taken with zeros, so nothing of src comes through.
bool MonoBuffer::Multiply(const double* src, int n) { return Resized(n, [&] { Multiply(src); }); }

void MonoBuffer::Scale(double k)
{
    for (int i = 0; i < size; ++i)
        data[i] *= k;
}
bool MonoBuffer::Scale(double k, int n) { return Resized(n, [&] { Scale(k); }); }

void MonoBuffer::Shift(double k)
{
    for (int i = 0; i < size; ++i)
        data[i] += k;
}
bool MonoBuffer::Shift(double k, int n) { return Resized(n, [&] { Shift(k); }); }
