#include "dsp/TRanrotWGenerator.h"

TRanrotWGenerator::TRanrotWGenerator(uint32_t seed)
{
    RandomInit(seed);
}

void TRanrotWGenerator::RandomInit(uint32_t seed)
{
    uint32_t s = seed;
    for (int i = 0; i < KK; ++i) {
        for (int j = 0; j < 2; ++j) {
            s = s * 2891336453u + 1u;
            randbuffer[i][j] = s;
        }
    }
    p1 = 0;
    p2 = JJ;
    // The first draws of a fresh buffer are poorly mixed.
    for (int i = 0; i < 31; ++i)
        Random();
}
