#pragma once

#include <cstdint>
#include <limits>

// RANROT-W: a lagged-Fibonacci-like uniform generator on 17 pairs of 32-bit
// words with lag 10 and left rotations by 19 and 27 bits. Each step makes a
// word Z from the first column, rotated by 19, and a word Y from the second,
// rotated by 27; the value is X = Y + Z * 2^32 scaled to [0, 1). The same seed
// gives the same sequence.
class TRanrotWGenerator {
public:
    explicit TRanrotWGenerator(uint32_t seed);

    void RandomInit(uint32_t seed);
    // The next value, uniform in [0, 1) at extended precision.
    long double Random() { return Value(Step(randbuffer, p1, p2)); }
    // The next n values as their fraction bits: Value(bits[i]) is what n
    // calls of Random() would give.
    void RandomBits(uint64_t* bits, int n);
    static long double Value(uint64_t bits)
    {
        // At most 63 bits: as a signed number the conversion is exact and direct.
        static_assert(kFractionBits <= 63, "fraction bits fit a signed 64-bit number");
        return static_cast<long double>(static_cast<int64_t>(bits)) *
               (1.0L / static_cast<long double>(uint64_t(1) << kFractionBits));
    }

    static constexpr int KK = 17;
    static constexpr int JJ = 10;
    static constexpr int R1 = 19;
    static constexpr int R2 = 27;

    // Fraction bits taken from the two words: as many as the extended type
    // holds below its leading bit, so that no value rounds up to 1.
    static constexpr int kFractionBits =
        std::numeric_limits<long double>::digits - 1 < 63 ? std::numeric_limits<long double>::digits - 1 : 63;

    uint32_t randbuffer[KK][2];
    int p1;
    int p2;

private:
    // One step. The block form keeps the positions in locals: stored back
    // after every step they would have to wait for the buffer's stores, which
    // may alias them.
    static uint64_t Step(uint32_t (&buffer)[KK][2], int& first, int& second);
};

// Inline: the noise block draws once per sample.
inline uint64_t TRanrotWGenerator::Step(uint32_t (&buffer)[KK][2], int& first, int& second)
{
    const uint32_t a = buffer[first][0];
    const uint32_t b = buffer[first][1];
    const uint32_t z = ((a << R1) | (a >> (32 - R1))) + buffer[second][0];
    const uint32_t y = ((b << R2) | (b >> (32 - R2))) + buffer[second][1];
    buffer[first][0] = y;
    buffer[first][1] = z;
    if (--first < 0)
        first = KK - 1;
    if (--second < 0)
        second = KK - 1;
    // X = Y + Z * 2^32, its top bits as the fraction.
    const uint64_t x = static_cast<uint64_t>(z) << 32 | y;
    return x >> (64 - kFractionBits);
}

inline void TRanrotWGenerator::RandomBits(uint64_t* bits, int n)
{
    int first = p1, second = p2;
    for (int i = 0; i < n; ++i)
        bits[i] = Step(randbuffer, first, second);
    p1 = first;
    p2 = second;
}
