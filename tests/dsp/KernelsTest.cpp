#include "dsp/Kernels.h"
#include "dsp/LWT.h"
#include "dsp/LWTCabinet.h"
#include "tests/support/InstructionSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using instructionsets::firstBitDifference;

// Noise with the values that tell two sums apart: signed zeros, subnormals,
// and magnitudes far apart, so that any change in the order of a sum or a
// fused product shows in the last bits.
std::vector<double> signal(size_t n, unsigned seed, bool withInfinities = false)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = d(rng);
        switch (i % 37) {
        case 3: v[i] = 0.0; break;
        case 7: v[i] = -0.0; break;
        case 11: v[i] = 4.9e-324; break;
        case 19: v[i] *= 1e-300; break;
        case 23: v[i] *= 1e15; break;
        case 31: v[i] = withInfinities ? -std::numeric_limits<double>::infinity() : v[i]; break;
        default: break;
        }
    }
    return v;
}

// Runs `render` (which fills its argument) in every lane form and in the plain
// reference form, and expects the same bits from each.
template <class Render>
void expectEveryFormLikeTheReference(Render&& render, const std::string& what)
{
    std::vector<double> want;
    {
        instructionsets::Scoped use(Kernels::kReference);
        render(want);
    }
    for (Kernels::InstructionSet set : instructionsets::supported()) {
        if (set == Kernels::kReference)
            continue;
        instructionsets::Scoped use(set);
        std::vector<double> got;
        render(got);
        const long at = firstBitDifference(got, want);
        EXPECT_EQ(at, -1) << Kernels::Name(set) << ", " << what << ": first difference at " << at << ": "
                          << (at >= 0 && at < static_cast<long>(got.size()) ? got[at] : 0.0) << " against "
                          << (at >= 0 && at < static_cast<long>(want.size()) ? want[at] : 0.0);
    }
}

// Lengths around every group of lanes (2, 4, 8 and 32 outputs) and the chunks.
const int kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 255, 256, 257, 600};

TEST(Kernels, ReferenceAndBestAreSupportedAndNamed)
{
    EXPECT_TRUE(Kernels::IsSupported(Kernels::kReference));
    EXPECT_TRUE(Kernels::IsSupported(Kernels::kBaseline));
    EXPECT_TRUE(Kernels::IsSupported(Kernels::Best()));
    EXPECT_EQ(Kernels::InUse(), Kernels::Best());
    EXPECT_STREQ(Kernels::Name(Kernels::kAvx2), "avx2");
#if !defined(__x86_64__)
    EXPECT_FALSE(Kernels::IsSupported(Kernels::kAvx2));
#endif
    EXPECT_FALSE(Kernels::Use(Kernels::kNumInstructionSets));
}

TEST(Kernels, ConvolutionInEveryFormIsThePlainSum)
{
    const double* responses[] = {LWTCabinet::h, LWTCabinet::h + 11 * LWTCabinet::kTaps};
    for (bool infinities : {false, true}) {
        for (int count : kCounts) {
            const std::vector<double> x = signal(LWTCabinet::kTaps - 1 + count, count + 1, infinities);
            for (const double* taps : responses) {
                expectEveryFormLikeTheReference(
                    [&](std::vector<double>& out) {
                        out.assign(count, 7.0);
                        Kernels::Convolve(taps, x.data() + LWTCabinet::kTaps - 1, count, 0.316, out.data());
                    },
                    "convolution of " + std::to_string(count) + (infinities ? " with infinities" : ""));
            }
        }
    }
}

TEST(Kernels, UpSamplerAndDecimatorInEveryFormAreThePlainSums)
{
    for (int factor : {1, 2, 4}) {
        for (int begin : {0, 3}) {
            for (int count : kCounts) {
                const int end = begin + count;
                // What the up-sampler reads: 64 / L - 1 samples before begin.
                const int upReach = LWT::kTaps / factor - 1;
                const std::vector<double> x = signal(upReach + end, factor * 1000 + count);
                const double* xs = x.data() + upReach;
                expectEveryFormLikeTheReference(
                    [&](std::vector<double>& out) {
                        out.assign(end * factor, 7.0);
                        Kernels::UpSample(factor, LWT::us_filter, xs, begin, end, factor, out.data());
                    },
                    "up-sampling by " + std::to_string(factor) + " of [" + std::to_string(begin) + ", " +
                        std::to_string(end) + ")");

                // What the decimator reads: from z[begin * L + L - 64].
                const int downReach = LWT::kTaps - factor;
                const std::vector<double> z = signal(downReach + end * factor, factor * 2000 + count);
                const double* zs = z.data() + downReach;
                expectEveryFormLikeTheReference(
                    [&](std::vector<double>& out) {
                        out.assign(end, 7.0);
                        Kernels::Decimate(factor, LWT::us_filter, zs, begin, end, out.data());
                    },
                    "decimation by " + std::to_string(factor) + " of [" + std::to_string(begin) + ", " +
                        std::to_string(end) + ")");
            }
        }
    }
}

// Resonant sections near the unit circle, as the equaliser's peaking bands,
// each its own; their histories carry in from a block before.
struct Sections {
    static constexpr int kMost = 2 * Kernels::kMaxChain;
    BiquadCoefficients c[kMost];
    BiquadHistory start[kMost];
    Sections()
    {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> d(-1.0, 1.0);
        for (int k = 0; k < kMost; ++k) {
            const double r = 0.95 + 0.002 * k, w = 0.05 + 0.15 * k;
            c[k] = {2.0 * r * std::cos(w), -r * r, 1.0 + 0.1 * d(rng), -1.9 * std::cos(w), 0.9 + 0.05 * d(rng)};
            start[k] = {d(rng), d(rng), d(rng), -0.0};
        }
    }
};

// The histories are part of a chain's result: the next block starts from them.
void appendHistories(std::vector<double>& out, const BiquadHistory* h, int stages)
{
    for (int k = 0; k < stages; ++k)
        out.insert(out.end(), {h[k].x1, h[k].x2, h[k].y1, h[k].y2});
}

TEST(Kernels, BiquadChainInEveryFormRunsTheStagesOneAfterAnother)
{
    const Sections s;
    for (int stages = 1; stages <= Kernels::kMaxChain; ++stages) {
        for (int count : kCounts) {
            const std::vector<double> x = signal(count, stages * 100 + count);
            expectEveryFormLikeTheReference(
                [&](std::vector<double>& out) {
                    BiquadHistory h[Sections::kMost];
                    std::copy(s.start, s.start + Sections::kMost, h);
                    out = x;
                    Kernels::BiquadChain(s.c, h, stages, out.data(), count);
                    appendHistories(out, h, stages);
                },
                std::to_string(stages) + " stages over " + std::to_string(count) + " samples");
        }
    }
}

// The voicing filters after the cabinet, and a chain length that runs only
// in the plain form.
TEST(Kernels, ConvolutionThenChainInEveryFormIsTheConvolutionThenTheChain)
{
    const Sections s;
    for (int stages : {3, 2}) {
        for (int count : kCounts) {
            const std::vector<double> x = signal(LWTCabinet::kTaps - 1 + count, count + 5);
            expectEveryFormLikeTheReference(
                [&](std::vector<double>& out) {
                    BiquadHistory h[Sections::kMost];
                    std::copy(s.start, s.start + Sections::kMost, h);
                    out.assign(count, 7.0);
                    Kernels::ConvolveChain(LWTCabinet::h + 5 * LWTCabinet::kTaps, x.data() + LWTCabinet::kTaps - 1,
                                           count, 0.316, s.c, h, stages, out.data());
                    appendHistories(out, h, stages);
                },
                "convolution and " + std::to_string(stages) + " stages over " + std::to_string(count) + " samples");
        }
    }
}

// The tone stack before the power tube, with the equaliser after it or
// without, and a split that runs only in the plain form; the curve with its
// knees where the signal crosses them, in both signs.
TEST(Kernels, ShapedChainInEveryFormRunsTheFirstStagesThenTheShapeThenTheRest)
{
    const Sections s;
    const TubeCurve curve = {1.5, 0.1, -0.35, 0.4, 0.1225, 0.3, 0.16, 0.2, 0.05};
    const struct {
        int first, stages;
    } splits[] = {{3, 3}, {3, 12}, {2, 5}};
    for (const auto& split : splits) {
        for (bool invert : {false, true}) {
            for (int count : kCounts) {
                const std::vector<double> x = signal(count, split.stages * 100 + count);
                expectEveryFormLikeTheReference(
                    [&](std::vector<double>& out) {
                        BiquadHistory h[Sections::kMost];
                        std::copy(s.start, s.start + Sections::kMost, h);
                        out = x;
                        std::vector<double> shaped(count, 7.0);
                        Kernels::ShapedChain(s.c, h, split.first, split.stages, curve, invert, shaped.data(),
                                             out.data(), count);
                        out.insert(out.end(), shaped.begin(), shaped.end());
                        appendHistories(out, h, split.stages);
                    },
                    std::to_string(split.first) + " of " + std::to_string(split.stages) + " stages before the shape" +
                        (invert ? ", inverted, " : ", ") + "over " + std::to_string(count) + " samples");
            }
        }
    }
}

} // namespace
