#include "dsp/MonoBuffer.h"

MonoBuffer::MonoBuffer() : data(new double[1]), size(1), capacity(1) { data[0] = 0.0; }

MonoBuffer::~MonoBuffer()
{
    delete[] data;
    data = nullptr;
}

void MonoBuffer::CheckBuffer(int n)
{
    if (n == size)
        return;
    if (n > capacity) {
        double* grown = new double[n];
        delete[] data;
        data = grown;
        capacity = n;
    }
    size = n;
    for (int i = 0; i < n; ++i)
        data[i] = 0.0;
}

void MonoBuffer::Clear()
{
    for (int i = 0; i < size; ++i)
        data[i] = 0.0;
}
void MonoBuffer::Clear(int n) { CheckBuffer(n); Clear(); }

void MonoBuffer::Set(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] = src[i];
}
void MonoBuffer::Set(const double* src, int n) { CheckBuffer(n); Set(src); }

void MonoBuffer::SetInverted(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] = -src[i];
}
void MonoBuffer::SetInverted(const double* src, int n) { CheckBuffer(n); SetInverted(src); }

void MonoBuffer::Get(double* dst) const
{
    for (int i = 0; i < size; ++i)
        dst[i] = data[i];
}
void MonoBuffer::Get(double* dst, int n) { CheckBuffer(n); Get(dst); }

void MonoBuffer::GetInverted(double* dst) const
{
    for (int i = 0; i < size; ++i)
        dst[i] = -data[i];
}
void MonoBuffer::GetInverted(double* dst, int n) { CheckBuffer(n); GetInverted(dst); }

void MonoBuffer::Add(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] += src[i];
}
void MonoBuffer::Add(const double* src, int n) { CheckBuffer(n); Add(src); }

void MonoBuffer::Subtract(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] -= src[i];
}
void MonoBuffer::Subtract(const double* src, int n) { CheckBuffer(n); Subtract(src); }

void MonoBuffer::Multiply(const double* src)
{
    for (int i = 0; i < size; ++i)
        data[i] *= src[i];
}
void MonoBuffer::Multiply(const double* src, int n) { CheckBuffer(n); Multiply(src); }

void MonoBuffer::Scale(double k)
{
    for (int i = 0; i < size; ++i)
        data[i] *= k;
}
void MonoBuffer::Scale(double k, int n) { CheckBuffer(n); Scale(k); }

void MonoBuffer::Shift(double k)
{
    for (int i = 0; i < size; ++i)
        data[i] += k;
}
void MonoBuffer::Shift(double k, int n) { CheckBuffer(n); Shift(k); }
