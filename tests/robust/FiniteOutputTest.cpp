// For host values within 0..1 and finite input within +-1, the output stays
// finite at every sample rate a host may run.
#include "tests/robust/HostedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Input that stresses every stage: full-scale square bursts, a sine sweep
// from the bass into the treble, and silence long enough for denormals.
void fillStressSignal(std::vector<float>& in, int n, float rate, int seed)
{
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    double phase = 0.0;
    for (int k = 0; k < n; ++k) {
        const int section = (k / 2048) % 4;
        const double f = 30.0 * std::pow(2.0, 9.0 * k / n);
        phase += 2.0 * M_PI * f / rate;
        float s;
        switch (section) {
        case 0: s = std::sin(phase) < 0.0 ? -1.0f : 1.0f; break;
        case 1: s = static_cast<float>(std::sin(phase)); break;
        case 2: s = noise(random); break;
        default: s = 0.0f; break;
        }
        in[static_cast<std::size_t>(k)] = s;
    }
}

bool allFinite(const std::vector<float>& v, int n)
{
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(v[static_cast<std::size_t>(k)]))
            return false;
    return true;
}

}  // namespace

class FiniteOutput : public ::testing::TestWithParam<float> {};

TEST_P(FiniteOutput, EveryProgramAndRandomSettingsStayFinite)
{
    const float rate = GetParam();
    constexpr int kBlock = 8192;
    HostedEffect host(kBlock);
    host.setRate(rate);
    std::mt19937 random(static_cast<unsigned>(rate));
    std::uniform_real_distribution<float> value(0.0f, 1.0f);

    for (int round = 0; round < 14; ++round) {
        if (round < 10) {
            host.fx->setProgram(round);
        } else {
            // Extremes of every control, then random settings.
            for (int i = 0; i < kNumParams; ++i)
                host.fx->setParameter(i, round == 10 ? 1.0f : round == 11 ? 0.0f : value(random));
        }
        fillStressSignal(host.in, kBlock, rate, round);
        host.run(kBlock);
        ASSERT_TRUE(allFinite(host.left, kBlock)) << "round " << round << " at " << rate << " Hz";
        ASSERT_TRUE(allFinite(host.right, kBlock)) << "round " << round << " at " << rate << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FiniteOutput,
                         ::testing::Values(8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f,
                                           46050.0f, 48000.0f, 68100.0f, 88200.0f, 96000.0f, 136200.0f,
                                           176400.0f, 184200.0f, 192000.0f, 352800.0f, 384000.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "Hz";
                         });
