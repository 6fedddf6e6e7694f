#pragma once

// A resizable array of doubles. A change of length zeroes the contents; the
// storage keeps its capacity, so a length that was seen before never allocates.
// Growing never throws: when the memory cannot be had, the buffer keeps its
// old storage, length and contents, and the operation reports false.
class MonoBuffer {
public:
    MonoBuffer();
    ~MonoBuffer();
    MonoBuffer(const MonoBuffer&) = delete;
    MonoBuffer& operator=(const MonoBuffer&) = delete;

    // The caller passes n >= 0.
    bool CheckBuffer(int n);
    bool Resize(int n) { return CheckBuffer(n); }

    // The forms with a length resize first; when that fails they change
    // nothing, except that Get and GetInverted still deliver the n zeros of a
    // new length.
    void Clear();
    bool Clear(int n);
    void Set(const double* src);
    bool Set(const double* src, int n);
    void SetInverted(const double* src);
    bool SetInverted(const double* src, int n);
    void Get(double* dst) const;
    bool Get(double* dst, int n);
    void GetInverted(double* dst) const;
    bool GetInverted(double* dst, int n);
    void Add(const double* src);
    bool Add(const double* src, int n);
    void Subtract(const double* src);
    bool Subtract(const double* src, int n);
    void Multiply(const double* src);
    bool Multiply(const double* src, int n);
    void Scale(double k);
    bool Scale(double k, int n);
    void Shift(double k);
    bool Shift(double k, int n);

    double* GetData() { return data; }
    const double* GetData() const { return data; }
    int GetSize() const { return size; }

private:
    template <class Op>
    bool Resized(int n, Op&& op)
    {
        if (!CheckBuffer(n))
            return false;
        op();
        return true;
    }

    double* data;
    int size;
    int capacity;
};
