// One bad value must not break an instance for good: a sample that is not
// finite from the host, or a host value far outside 0..1 that drives the
// filters into overflow.
#include "tests/robust/HostedEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 512;

// Plucked notes on the low strings, one every quarter of a second.
std::vector<float> bassLine(int frames)
{
    const double notes[] = {41.2, 55.0, 73.4, 61.7, 41.2, 49.0};
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k) {
        const int note = k / (kRate / 4);
        const double t = static_cast<double>(k % (kRate / 4)) / kRate;
        const double f = notes[note % 6];
        v[static_cast<std::size_t>(k)] =
            static_cast<float>(0.6 * std::exp(-6.0 * t) * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t)));
    }
    return v;
}

// The input through a fresh instance in blocks of kBlock; before block b,
// beforeBlock(effect, b). Returns the left output.
std::vector<float> render(const std::vector<float>& input,
                          const std::function<void(AudioEffect&, int)>& beforeBlock = nullptr)
{
    HostedEffect host;
    std::vector<float> out;
    for (std::size_t at = 0, b = 0; at < input.size(); at += kBlock, ++b) {
        const int n = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - at));
        if (beforeBlock)
            beforeBlock(*host.fx, static_cast<int>(b));
        std::copy(input.begin() + at, input.begin() + at + n, host.in.begin());
        host.run(n);
        out.insert(out.end(), host.left.begin(), host.left.begin() + n);
    }
    return out;
}

int firstNonFinite(const std::vector<float>& v)
{
    for (std::size_t k = 0; k < v.size(); ++k)
        if (!std::isfinite(v[k]))
            return static_cast<int>(k);
    return -1;
}

} // namespace

TEST(Recovery, ABadInputSampleEntersAsZero)
{
    const std::vector<float> line = bassLine(2 * kRate);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // Mid-block, first and last of a block, in a note's tail.
    const int positions[] = {kRate / 2 + 123, 40 * kBlock, 41 * kBlock - 1, kRate / 4 - 5};
    for (float x : bad) {
        for (int at : positions) {
            SCOPED_TRACE(testing::Message() << x << " at sample " << at);
            std::vector<float> input = line;
            input[static_cast<std::size_t>(at)] = 0.0f;
            const std::vector<float> zeroed = render(input);
            input[static_cast<std::size_t>(at)] = x;
            const std::vector<float> out = render(input);
            EXPECT_EQ(firstNonFinite(out), -1);
            // No margin: the chain never sees the bad sample, so the output is
            // that of the input with a 0 there, sample for sample.
            EXPECT_EQ(out, zeroed);
        }
    }
}

TEST(Recovery, AHostValueThatOverflowsTheFiltersLastsOnlyWhileItIsSet)
{
    const std::vector<float> line = bassLine(3 * kRate);
    const std::vector<float> reference = render(line);
    struct Case {
        int index;
        float value;  // far outside 0..1, stored and mapped unchanged
    };
    const Case cases[] = {
        {kEqBand1Param, 100.0f},
        {kEqBand4Param, 100.0f},
        {kEqOutputParam, 100.0f},
        {kBassParam, 300.0f},
    };
    constexpr int kSetAt = 40, kRestoredAt = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.index << " = " << c.value);
        float programValue = 0.0f;
        const std::vector<float> out = render(line, [&](AudioEffect& fx, int b) {
            if (b == kSetAt) {
                programValue = fx.getParameter(c.index);
                fx.setParameter(c.index, c.value);
            } else if (b == kRestoredAt) {
                // The program's value again.
                fx.setParameter(c.index, programValue);
            }
        });
        EXPECT_EQ(firstNonFinite(out), -1);
        // From a second after the program's value came back the instance
        // sounds as a fresh one: within -120 dB, far below hearing and a
        // bound on what is left of its restart from rest (in practice the
        // two are sample for sample the same by then).
        double worst = 0.0;
        for (std::size_t k = kRestoredAt * kBlock + kRate; k < out.size(); ++k)
            worst = std::max(worst, static_cast<double>(std::fabs(out[k] - reference[k])));
        EXPECT_LE(worst, 1e-6);
    }
}
