#pragma once

#include "dsp/Biquad.h"
#include "dsp/TubeCurve.h"

// The chain's inner loops that are not one serial recurrence: the cabinet's
// convolution, the two 64-tap FIRs around the preamp, and chains of steady
// biquads. Each comes in a plain reference form, whose sums are the ones the
// blocks are defined by, and in forms that run several outputs (or several
// filters) side by side across vector lanes, for the baseline x86-64
// instruction set and, where the processor has it, AVX2. Every form gives the
// same results to the bit: each lane performs exactly the scalar operations of
// its own sum, in the same order, without fused multiply-adds.
//
// The widest set the processor runs is chosen at the first call. Outside
// x86-64 the baseline form is plain vector code the compiler lowers as it can.
class Kernels {
public:
    enum InstructionSet { kReference = 0, kBaseline, kAvx2, kNumInstructionSets };

    static bool IsSupported(InstructionSet set);
    // The widest supported set.
    static InstructionSet Best();
    static InstructionSet InUse();
    // For tests and benchmarks: makes every later call use `set`, when
    // supported (else nothing changes and the answer is false). Not while a
    // chain processes.
    static bool Use(InstructionSet set);
    static const char* Name(InstructionSet set);

    static constexpr int kConvolutionTaps = 256;
    static constexpr int kFirTaps = 64;
    static constexpr int kMaxChain = 9;

    // out[i] = factor * (sum over k = 0..255 of taps[k] * x[i - k]), the sum
    // taken from 0 in increasing k, for i in [0, count). x[-255] to
    // x[count - 1] must be readable; out must not overlap them.
    static void Convolve(const double* taps, const double* x, int count, double factor, double* out);
    // Convolve, then BiquadChain over out, in one pass.
    static void ConvolveChain(const double* taps, const double* x, int count, double factor,
                              const BiquadCoefficients* c, BiquadHistory* h, int stages, double* out);

    // The polyphase up-sampler by factor L (1, 2 or 4) with the 64 taps h:
    // for i in [begin, end) and each phase k < L, out[i * L + k] = gain *
    // (sum over m < 64 / L of x[i - m] * h[k + m * L]), newest sample first,
    // the sum taken from 0. x[begin - 64 / L + 1] on must be readable.
    static void UpSample(int factor, const double* h, const double* x, int begin, int end, double gain,
                         double* out);

    // The decimator by factor L: for i in [begin, end), y[i] = sum over m < 64
    // of z[i * L + L - 1 - m] * h[m], newest sample first, from 0; the FIR's
    // other L - 1 outputs are not computed. z[begin * L + L - 64] on must be
    // readable.
    static void Decimate(int factor, const double* h, const double* z, int begin, int end, double* y);

    // Runs `stages` (1..kMaxChain) biquads over the buffer one after another,
    // as if each ran over the whole buffer in turn: stage k with coefficients
    // c[k] and histories h[k], which it leaves as that would.
    static void BiquadChain(const BiquadCoefficients* c, BiquadHistory* h, int stages, double* buffer, int count);

    // The same with a tube stage without feedback between stage first - 1 and
    // stage first (or after the last, when first equals stages), as if the
    // first stages ran over the whole buffer, then the tube stage (shape with
    // the sign `invert`), then the other stages; shaped[i] receives the tube
    // stage's output for sample i. 1 <= first <= stages <= 2 * kMaxChain.
    static void ShapedChain(const BiquadCoefficients* c, BiquadHistory* h, int first, int stages,
                            const TubeCurve& shape, bool invert, double* shaped, double* buffer, int count);
};
