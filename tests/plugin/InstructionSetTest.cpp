// The whole amp chain with each program, through every instruction-set form
// of its kernels that this machine runs and through the plain reference sums:
// the same samples to the bit.
#include "dsp/LWT.h"
#include "plugin/FactoryPrograms.h"
#include "plugin/ParameterTable.h"
#include "tests/support/InstructionSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void applyProgram(LWT& chain, int program)
{
    // Through float, as the plug-in's program records hold the values.
    for (int i = 0; i < kNumParams; ++i)
        chain.SetParameter(i, toChainValue(i, static_cast<float>(kFactoryPrograms[program].values[i])));
}

// A plucked low E with its octave, loud enough to drive the tubes: 0.12 s.
std::vector<double> bassNote(double rate)
{
    const double pi = std::acos(-1.0);
    std::vector<double> x(static_cast<size_t>(0.12 * rate));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = i / rate;
        x[i] = 0.6 * std::exp(-4.0 * t) * (std::sin(2 * pi * 41.2 * t) + 0.4 * std::sin(2 * pi * 82.4 * t));
    }
    return x;
}

// The program from the start, and another one from 40 ms on, so that the
// blocks crossfade their coefficients and switch on and off (the chains run
// stage by stage then) and run steady again before the end; the block length
// changes all the time, so that every kernel meets its partial groups.
std::vector<double> render(Kernels::InstructionSet set, double rate, int program)
{
    instructionsets::Scoped use(set);
    auto chain = std::make_unique<LWT>();
    chain->SetFs(rate);
    applyProgram(*chain, program);
    std::vector<double> y = bassNote(rate);
    const int lengths[] = {256, 1, 37, 64, 513, 3, 128, 200};
    const size_t change = static_cast<size_t>(0.04 * rate);
    bool changed = false;
    size_t pos = 0, k = 0;
    while (pos < y.size()) {
        if (!changed && pos >= change) {
            applyProgram(*chain, (program + 3) % kFactoryProgramCount);
            changed = true;
        }
        const int n = static_cast<int>(std::min<size_t>(lengths[k++ % 8], y.size() - pos));
        chain->process(y.data() + pos, n);
        pos += n;
    }
    return y;
}

class InstructionSets : public ::testing::TestWithParam<double> {};

TEST_P(InstructionSets, EveryProgramRendersAsThePlainReferenceSumsToTheBit)
{
    const double rate = GetParam();
    for (int program = 0; program < kFactoryProgramCount; ++program) {
        const std::vector<double> want = render(Kernels::kReference, rate, program);
        for (Kernels::InstructionSet set : instructionsets::supported()) {
            if (set == Kernels::kReference)
                continue;
            const std::vector<double> got = render(set, rate, program);
            const long at = instructionsets::firstBitDifference(got, want);
            EXPECT_EQ(at, -1) << Kernels::Name(set) << ", program " << program << " at " << rate
                              << " Hz: first difference at sample " << at;
        }
    }
}

// Each oversampling factor with both of its preamp rates, and cabinet classes 0, 1, 3 and 5.
INSTANTIATE_TEST_SUITE_P(Rates, InstructionSets, ::testing::Values(44100.0, 48000.0, 96000.0, 192000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });

} // namespace
