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
    long double Random();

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
};

// Inline: the noise block draws once per sample.
inline long double TRanrotWGenerator::Random()
{
    const uint32_t a = randbuffer[p1][0];
    const uint32_t b = randbuffer[p1][1];
    const uint32_t z = ((a << R1) | (a >> (32 - R1))) + randbuffer[p2][0];
    const uint32_t y = ((b << R2) | (b >> (32 - R2))) + randbuffer[p2][1];
    randbuffer[p1][0] = y;
    randbuffer[p1][1] = z;
    if (--p1 < 0)
        p1 = KK - 1;
    if (--p2 < 0)
        p2 = KK - 1;
    // X = Y + Z * 2^32, its top bits as the fraction.
    const uint64_t x = static_cast<uint64_t>(z) << 32 | y;
    const uint64_t bits = x >> (64 - kFractionBits);
    return static_cast<long double>(bits) * (1.0L / static_cast<long double>(uint64_t(1) << kFractionBits));
}
