#pragma once

// Signals and block drivers shared by the block tests.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace blocktest {

// Runs a signal through a block in place, in blocks of the given lengths,
// cycling through them; a length of 0 is skipped.
template <class Block>
void runInBlocks(Block& block, std::vector<double>& signal, const std::vector<int>& lengths = {512})
{
    size_t pos = 0, k = 0;
    while (pos < signal.size()) {
        const int n = static_cast<int>(std::min<size_t>(lengths[k++ % lengths.size()], signal.size() - pos));
        block.process(signal.data() + pos, n);
        pos += n;
    }
}

// Uniform noise in [-1, 1) from a fixed linear congruential sequence, the
// same on every platform.
inline std::vector<double> lcgNoise(int n, unsigned seed)
{
    std::vector<double> v(n);
    unsigned s = seed;
    for (double& x : v) {
        s = s * 1664525u + 1013904223u;
        x = (static_cast<double>(s >> 8) / 8388608.0) - 1.0;
    }
    return v;
}

// Amplitude of the steady response to a unit sine at an integer frequency:
// the first `warm` samples let pending fades and the transient die away, then
// the output is projected onto the sine over one second, a whole number of
// periods.
template <class Block>
double sineMagnitude(Block& block, int freqHz, int warm, double fs)
{
    const int len = static_cast<int>(fs);
    std::vector<double> y(warm + len);
    for (size_t n = 0; n < y.size(); ++n)
        y[n] = std::sin(2.0 * M_PI * freqHz * static_cast<double>(n) / fs);
    runInBlocks(block, y);
    double a = 0.0, b = 0.0;
    for (int n = warm; n < warm + len; ++n) {
        const double ph = 2.0 * M_PI * freqHz * static_cast<double>(n) / fs;
        a += y[n] * std::sin(ph);
        b += y[n] * std::cos(ph);
    }
    return 2.0 * std::sqrt(a * a + b * b) / len;
}

} // namespace blocktest
