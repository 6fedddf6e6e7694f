// Each kernel in each instruction-set form the processor runs, on a block of
// 256 host samples: the gain of the lanes over the plain sums.
#include "dsp/Kernels.h"
#include "dsp/LWT.h"
#include "dsp/LWTCabinet.h"

#include "BlockBench.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int kBlock = 256;

// kKernels comes last and so is the count; the names below must keep the same order, because the
// enumerator indexes them.
enum Kernel { Convolve, UpSample4, UpSample2, UpSample1, Decimate4, Decimate2, Decimate1, Chain3, Chain9, kKernels };
const char* const kKernelNames[kKernels] = {"convolve",   "up_sample_4", "up_sample_2", "up_sample_1", "decimate_4",
                                            "decimate_2", "decimate_1",  "chain_3",     "chain_9"};

std::vector<double> noise(size_t n)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-0.5, 0.5);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(rng);
    return v;
}

// A peaking section: the equaliser's kind of stage, stable and not trivial.
BiquadCoefficients peaking(int k)
{
    // The small step in k keeps the sections of a chain from being identical: the first value is
    // 1.9 for k = 0 and 1.82 for k = 8.
    return {1.9 - 0.01 * k, -0.91, 1.02, -1.9 + 0.01 * k, 0.89};
}

void BM_Kernel(benchmark::State& state)
{
    const auto set = static_cast<Kernels::InstructionSet>(state.range(0));
    const int kernel = static_cast<int>(state.range(1));
    if (!Kernels::Use(set)) {
        state.SkipWithError("instruction set not supported here");
        return;
    }
    state.SetLabel(std::string(Kernels::Name(set)) + " " + kKernelNames[kernel]);
    const int factor = kernel == UpSample4 || kernel == Decimate4 ? 4 : kernel == UpSample2 || kernel == Decimate2 ? 2 : 1;
    // Sized for the largest input, decimation by 4, whose block is 4 * 256 = 1024 samples from x,
    // with kTaps more on either side of that span for the filters to reach into.
    const std::vector<double> in = noise(4 * kBlock + 2 * LWTCabinet::kTaps);
    std::vector<double> out(4 * kBlock);
    BiquadCoefficients c[Kernels::kMaxChain];
    BiquadHistory h[Kernels::kMaxChain] = {};
    for (int k = 0; k < Kernels::kMaxChain; ++k)
        c[k] = peaking(k);
    const double* x = in.data() + LWTCabinet::kTaps;

    for (auto _ : state) {
        switch (kernel) {
        case Convolve: Kernels::Convolve(LWTCabinet::h, x, kBlock, 0.316, out.data()); break;
        case UpSample4:
        case UpSample2:
        case UpSample1: Kernels::UpSample(factor, LWT::us_filter, x, 0, kBlock, factor, out.data()); break;
        case Decimate4:
        case Decimate2:
        case Decimate1: Kernels::Decimate(factor, LWT::us_filter, x, 0, kBlock, out.data()); break;
        case Chain3:
        case Chain9:
            // The chain works in place, so it starts from fresh input each time; the copy is part
            // of the measured time. The history in h carries on from one iteration to the next.
            std::copy(x, x + kBlock, out.begin());
            Kernels::BiquadChain(c, h, kernel == Chain3 ? 3 : 9, out.data(), kBlock);
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Host samples are counted for each kernel, so decimation by 4 reports time per output sample,
    // not per each of its 1024 inputs.
    countSamples(state, kBlock);
    // The set chosen by Use stays in force for later kernel calls, so the best one is put back.
    Kernels::Use(Kernels::Best());
}

void kernelArgs(benchmark::internal::Benchmark* b)
{
    // The set varies fastest, so the forms of one kernel are listed together for comparison.
    for (int k = 0; k < kKernels; ++k)
        for (int s = 0; s < Kernels::kNumInstructionSets; ++s)
            b->Args({s, k});
}

} // namespace

BENCHMARK(BM_Kernel)->ArgNames({"set", "kernel"})->Apply(kernelArgs);
