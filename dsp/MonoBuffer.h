#pragma once

// A resizable array of doubles. A change of length zeroes the contents; the
// storage keeps its capacity, so a length that was seen before never allocates.
class MonoBuffer {
public:
    MonoBuffer();
    ~MonoBuffer();
    MonoBuffer(const MonoBuffer&) = delete;
    MonoBuffer& operator=(const MonoBuffer&) = delete;

    // The caller passes n >= 0.
    void CheckBuffer(int n);
    void Resize(int n) { CheckBuffer(n); }

    void Clear();
    void Clear(int n);
    void Set(const double* src);
    void Set(const double* src, int n);
    void SetInverted(const double* src);
    void SetInverted(const double* src, int n);
    void Get(double* dst) const;
    void Get(double* dst, int n);
    void GetInverted(double* dst) const;
    void GetInverted(double* dst, int n);
    void Add(const double* src);
    void Add(const double* src, int n);
    void Subtract(const double* src);
    void Subtract(const double* src, int n);
    void Multiply(const double* src);
    void Multiply(const double* src, int n);
    void Scale(double k);
    void Scale(double k, int n);
    void Shift(double k);
    void Shift(double k, int n);

    double* GetData() { return data; }
    const double* GetData() const { return data; }
    int GetSize() const { return size; }

private:
    double* data;
    int size;
    int capacity;
};
