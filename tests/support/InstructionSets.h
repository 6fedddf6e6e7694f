#pragma once

#include "dsp/Kernels.h"

#include <cstring>
#include <vector>

namespace instructionsets {

// The forms of the kernels this machine runs: the plain reference first,
// then the lane forms.
inline std::vector<Kernels::InstructionSet> supported()
{
    std::vector<Kernels::InstructionSet> sets;
    for (int s = 0; s < Kernels::kNumInstructionSets; ++s)
        if (Kernels::IsSupported(static_cast<Kernels::InstructionSet>(s)))
            sets.push_back(static_cast<Kernels::InstructionSet>(s));
    return sets;
}

// Uses one form for its lifetime, then the best one again.
class Scoped {
public:
    explicit Scoped(Kernels::InstructionSet set) { Kernels::Use(set); }
    ~Scoped() { Kernels::Use(Kernels::Best()); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
};

// The first element whose bits differ (so -0 and +0 differ, and two NaNs
// agree only with the same payload), or -1.
inline long firstBitDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
            return static_cast<long>(i);
    return -1;
}

} // namespace instructionsets
