#include "dsp/Kernels.h"

#include <atomic>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#define LOWTIDE_KERNELS_AVX2 1
// AVX2 without FMA: the products and sums stay separate roundings.
#define LOWTIDE_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define LOWTIDE_KERNELS_AVX2 0
#endif

// Every body below is inlined into the entry of its instruction set, so it is
// compiled for that set; none is ever called with vectors as arguments, which
// is what the compiler's ABI notes (-Wpsabi, off for this file) are about.
#define LOWTIDE_LANES inline __attribute__((always_inline))

namespace {

constexpr int kConvolutionTaps = Kernels::kConvolutionTaps;
constexpr int kFirTaps = Kernels::kFirTaps;
constexpr int kMaxChain = Kernels::kMaxChain;
// Independent sums kept in flight, enough to cover the latency of an addition.
constexpr int kAccumulators = 8;

// ---------------------------------------------------------------------------
// The plain sums, one output at a time.

void convolveReference(const double* taps, const double* x, int count, double factor, double* out)
{
    for (int i = 0; i < count; ++i) {
        double y = 0.0;
        for (int k = 0; k < kConvolutionTaps; ++k)
            y += taps[k] * x[i - k];
        out[i] = factor * y;
    }
}

template <int L>
void upSampleReference(const double* h, const double* x, int begin, int end, double gain, double* out)
{
    for (int i = begin; i < end; ++i) {
        for (int k = 0; k < L; ++k) {
            double sum = 0.0;
            for (int m = 0; k + m * L < kFirTaps; ++m)
                sum += x[i - m] * h[k + m * L];
            out[i * L + k] = sum * gain;
        }
    }
}

template <int L>
void decimateReference(const double* h, const double* z, int begin, int end, double* y)
{
    for (int i = begin; i < end; ++i) {
        const double* newest = z + i * L + L - 1;
        double sum = 0.0;
        for (int m = 0; m < kFirTaps; ++m)
            sum += newest[-m] * h[m];
        y[i] = sum;
    }
}

void biquadChainReference(const BiquadCoefficients* c, BiquadHistory* h, int stages, double* buffer, int count)
{
    for (int k = 0; k < stages; ++k)
        for (int i = 0; i < count; ++i)
            buffer[i] = Biquad::Tick(c[k], h[k], buffer[i]);
}

void shapedChainReference(const BiquadCoefficients* c, BiquadHistory* h, int first, int stages, const TubeCurve& shape,
                          bool invert, double* shaped, double* buffer, int count)
{
    biquadChainReference(c, h, first, buffer, count);
    for (int i = 0; i < count; ++i)
        buffer[i] = shaped[i] = shape.Tick(buffer[i], invert);
    biquadChainReference(c + first, h + first, stages - first, buffer, count);
}

void convolveChainReference(const double* t, const double* x, int n, double f, const BiquadCoefficients* c,
                            BiquadHistory* h, int stages, double* o)
{
    convolveReference(t, x, n, f, o);
    biquadChainReference(c, h, stages, o, n);
}

// ---------------------------------------------------------------------------
// W doubles side by side. Only element-wise arithmetic, so every lane is a
// scalar computation of its own.

template <int W>
struct Lanes;

// What the vector widths share; loads and stores need no alignment.
template <class Vector>
struct VectorLanes {
    typedef Vector V;
    static LOWTIDE_LANES V Load(const double* p)
    {
        V v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static LOWTIDE_LANES void Store(double* p, V v) { std::memcpy(p, &v, sizeof v); }
    static LOWTIDE_LANES double Get(V v, int l) { return v[l]; }
    static LOWTIDE_LANES void Set(V& v, int l, double x) { v[l] = x; }
};

typedef double Vector2 __attribute__((vector_size(16)));
typedef double Vector4 __attribute__((vector_size(32)));

template <>
struct Lanes<2> : VectorLanes<Vector2> {
    static LOWTIDE_LANES V Splat(double x) { return V{x, x}; }
    // Lane l takes lane l - 1 of v, lane 0 the last lane of in.
    static LOWTIDE_LANES V ShiftIn(V v, V in) { return __builtin_shufflevector(v, in, 3, 0); }
    // a[k] holds phase k of W samples; out gets them sample by sample.
    template <int L>
    static LOWTIDE_LANES void Interleave(const V (&a)[L], double* out)
    {
        if constexpr (L == 1) {
            Store(out, a[0]);
        } else {
            for (int k = 0; k < L; k += 2) {
                Store(out + k, __builtin_shufflevector(a[k], a[k + 1], 0, 2));
                Store(out + L + k, __builtin_shufflevector(a[k], a[k + 1], 1, 3));
            }
        }
    }
};

template <>
struct Lanes<4> : VectorLanes<Vector4> {
    static LOWTIDE_LANES V Splat(double x) { return V{x, x, x, x}; }
    static LOWTIDE_LANES V ShiftIn(V v, V in) { return __builtin_shufflevector(v, in, 7, 0, 1, 2); }
    template <int L>
    static LOWTIDE_LANES void Interleave(const V (&a)[L], double* out)
    {
        if constexpr (L == 1) {
            Store(out, a[0]);
        } else if constexpr (L == 2) {
            const V even = __builtin_shufflevector(a[0], a[1], 0, 4, 2, 6); // samples 0 and 2
            const V odd = __builtin_shufflevector(a[0], a[1], 1, 5, 3, 7);  // samples 1 and 3
            Store(out, __builtin_shufflevector(even, odd, 0, 1, 4, 5));
            Store(out + 4, __builtin_shufflevector(even, odd, 2, 3, 6, 7));
        } else {
            const V t0 = __builtin_shufflevector(a[0], a[1], 0, 4, 2, 6);
            const V t1 = __builtin_shufflevector(a[0], a[1], 1, 5, 3, 7);
            const V t2 = __builtin_shufflevector(a[2], a[3], 0, 4, 2, 6);
            const V t3 = __builtin_shufflevector(a[2], a[3], 1, 5, 3, 7);
            Store(out, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
            Store(out + 4, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
            Store(out + 8, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
            Store(out + 12, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
        }
    }
};

// ---------------------------------------------------------------------------
// The same sums across lanes.

// What the convolution does between its taps: nothing, or a round of a
// chain that works on the outputs done so far (convolveChainLanes).
struct NoHook {
    LOWTIDE_LANES void operator()(int) {}
};

// Lane l of accumulator a holds output i + a * W + l. The loads of a tap
// start at every sample in turn, so the input is laid out W times, shifted
// by 0 to W - 1 samples, and each tap reads the copy in which its loads are
// aligned to whole vectors. hook(done) runs once per output on average, done
// being the count of outputs finished by then.
template <int W, class Hook>
LOWTIDE_LANES void convolveLanes(const double* taps, const double* x, int count, double factor, double* out,
                                 Hook& hook)
{
    using Ln = Lanes<W>;
    using V = typename Ln::V;
    constexpr int reach = kConvolutionTaps - 1;
    constexpr int chunk = 128;
    constexpr int group = kAccumulators * W;
    constexpr int tapsPerHook = kConvolutionTaps / group;
    static_assert(chunk % group == 0 && kConvolutionTaps % W == 0 && tapsPerHook % W == 0,
                  "whole groups, whole vectors of taps between hooks");
    alignas(sizeof(V)) double shifted[W][reach + chunk];
    int i = 0;
    while (count - i >= group) {
        const int n = count - i >= chunk ? chunk : (count - i) / group * group;
        // Line index j is input sample i - reach + j; copy r starts r samples later.
        const double* from = x + i - reach;
        for (int r = 0; r < W; ++r)
            for (int j = 0; j + r < reach + n; ++j)
                shifted[r][j] = from[j + r];
        for (int g = 0; g < n; g += group) {
            V acc[kAccumulators];
            for (V& a : acc)
                a = Ln::Splat(0.0);
            for (int k = 0; k < kConvolutionTaps; k += W) {
                for (int t = 0; t < W; ++t) {
                    // Tap k + t of output g starts at line index q, in copy q % W at a whole vector.
                    const int q = reach + g - k - t;
                    const int r = (reach - t) % W;
                    const double* base = shifted[r] + (q - r);
                    const V tap = Ln::Splat(taps[k + t]);
                    for (int a = 0; a < kAccumulators; ++a)
                        acc[a] = acc[a] + tap * Ln::Load(base + a * W);
                }
                if ((k + W) % tapsPerHook == 0)
                    hook(i + g);
            }
            for (int a = 0; a < kAccumulators; ++a)
                Ln::Store(out + i + g + a * W, Ln::Splat(factor) * acc[a]);
        }
        i += n;
    }
    convolveReference(taps, x + i, count - i, factor, out + i);
}

// Lane l of accumulator (j, k) holds phase k of sample i + j * W + l, so the
// lanes read consecutive input samples and share one tap.
template <int W, int L>
LOWTIDE_LANES void upSampleLanes(const double* h, const double* x, int begin, int end, double gain, double* out)
{
    using Ln = Lanes<W>;
    using V = typename Ln::V;
    constexpr int perPhase = kFirTaps / L;
    constexpr int J = kAccumulators / L;
    constexpr int samples = J * W;
    const V g = Ln::Splat(gain);
    // Every tap in all lanes, once per call: loaded where it is needed, it
    // takes no shuffle.
    V splat[kFirTaps];
    for (int t = 0; t < kFirTaps; ++t)
        splat[t] = Ln::Splat(h[t]);
    int i = begin;
    for (; i + samples <= end; i += samples) {
        V acc[J][L];
        for (int j = 0; j < J; ++j)
            for (int k = 0; k < L; ++k)
                acc[j][k] = Ln::Splat(0.0);
        for (int m = 0; m < perPhase; ++m) {
            for (int j = 0; j < J; ++j) {
                const V in = Ln::Load(x + i + j * W - m);
                for (int k = 0; k < L; ++k)
                    acc[j][k] = acc[j][k] + in * splat[k + m * L];
            }
        }
        for (int j = 0; j < J; ++j) {
            for (int k = 0; k < L; ++k)
                acc[j][k] = acc[j][k] * g;
            Ln::template Interleave<L>(acc[j], out + (i + j * W) * L);
        }
    }
    upSampleReference<L>(h, x, i, end, gain, out);
}

// Tap m of output i is z[(i - m / L) * L + L - 1 - m % L]: element i - m / L of
// the phase stream m % L, where stream r holds z[n * L + L - 1 - r]. The
// streams are laid out once per chunk, so that the lanes (consecutive outputs)
// read consecutive elements.
template <int W, int L>
LOWTIDE_LANES void decimateLanes(const double* h, const double* z, int begin, int end, double* y)
{
    using Ln = Lanes<W>;
    using V = typename Ln::V;
    constexpr int group = kAccumulators * W;
    constexpr int reach = kFirTaps / L - 1; // stream elements before an output's own
    constexpr int chunk = 128;
    static_assert(chunk % group == 0, "a chunk holds whole groups");
    double streams[L][reach + chunk];

    int i = begin;
    while (end - i >= group) {
        const int n = end - i >= chunk ? chunk : (end - i) / group * group;
        const double* base[L];
        if constexpr (L == 1) {
            base[0] = z + i;
        } else {
            for (int r = 0; r < L; ++r) {
                const double* from = z + (i - reach) * L + L - 1 - r;
                for (int j = 0; j < reach + n; ++j)
                    streams[r][j] = from[j * L];
                base[r] = streams[r] + reach;
            }
        }
        for (int g = 0; g < n; g += group) {
            V acc[kAccumulators];
            for (V& a : acc)
                a = Ln::Splat(0.0);
            for (int m = 0; m < kFirTaps; ++m) {
                const V t = Ln::Splat(h[m]);
                const double* s = base[m % L] + g - m / L;
                for (int a = 0; a < kAccumulators; ++a)
                    acc[a] = acc[a] + Ln::Load(s + a * W) * t;
            }
            for (int a = 0; a < kAccumulators; ++a)
                Ln::Store(y + i + g + a * W, acc[a]);
        }
        i += n;
    }
    decimateReference<L>(h, z, i, end, y);
}

// Stage k in lane k % W of vector k / W. In round n stage k works on sample
// n - k, taking as input what stage k - 1 gave out in the round before (its
// newest output, y1), so all the recursions advance together. The first and
// last rounds, where some stages have nothing to do, run stage by stage.
//
// With a shape, the tube stage (no state of its own) sits between the N1
// stages before it and the N2 after it, or after all of them when N2 is 0;
// it works on the output of the round before, so it is never in a
// recursion's path, and the two sides run in vectors of their own.
template <int W, int N1, int N2, bool Shaped>
struct ChainRounds {
    using Ln = Lanes<W>;
    using V = typename Ln::V;
    static constexpr int D = N1 + N2;
    static constexpr int G1 = (N1 + W - 1) / W;
    static constexpr int G2 = (N2 + W - 1) / W;
    static_assert(Shaped || N2 == 0, "two sides only around a shape");

    const BiquadCoefficients* c;
    BiquadHistory* h;
    const TubeCurve* shape;
    bool invert;
    double* shaped;
    double* buffer;
    BiquadCoefficientsOf<V> cv[G1 + G2];
    BiquadHistoryOf<V> hv[G1 + G2];

    LOWTIDE_LANES ChainRounds(const BiquadCoefficients* c_, BiquadHistory* h_, const TubeCurve* shape_,
                              bool invert_, double* shaped_, double* buffer_)
        : c(c_), h(h_), shape(shape_), invert(invert_), shaped(shaped_), buffer(buffer_)
    {
    }

    LOWTIDE_LANES double ShapeAt(double x, int i)
    {
        const double y = shape->Tick(x, invert);
        shaped[i] = y;
        return y;
    }

    // Stages go last to first, so each reads its predecessor's output of the round before.
    LOWTIDE_LANES void Stage(int k, int i)
    {
        double in = k == 0 ? buffer[i] : h[k - 1].y1;
        if (Shaped && N2 > 0 && k == N1)
            in = ShapeAt(in, i);
        const double out = Biquad::Tick(c[k], h[k], in);
        if (k == D - 1)
            buffer[i] = Shaped && N2 == 0 ? ShapeAt(out, i) : out;
    }

    // Stage k's vector and lane.
    static constexpr int VectorOf(int k) { return k < N1 ? k / W : G1 + (k - N1) / W; }
    static constexpr int LaneOf(int k) { return k < N1 ? k % W : (k - N1) % W; }

    // Rounds 0 to D - 2, which need samples 0 to D - 2; then the stages into
    // the lanes. Lanes past the last stage of a side stay zero: they compute
    // zeros that no stage reads.
    LOWTIDE_LANES void Fill()
    {
        for (int n = 0; n < D - 1; ++n)
            for (int k = n; k >= 0; --k)
                Stage(k, n - k);
        for (int g = 0; g < G1 + G2; ++g) {
            cv[g] = {Ln::Splat(0.0), Ln::Splat(0.0), Ln::Splat(0.0), Ln::Splat(0.0), Ln::Splat(0.0)};
            hv[g] = {Ln::Splat(0.0), Ln::Splat(0.0), Ln::Splat(0.0), Ln::Splat(0.0)};
        }
        for (int k = 0; k < D; ++k) {
            const int g = VectorOf(k), l = LaneOf(k);
            Ln::Set(cv[g].a1, l, c[k].a1);
            Ln::Set(cv[g].a2, l, c[k].a2);
            Ln::Set(cv[g].b0, l, c[k].b0);
            Ln::Set(cv[g].b1, l, c[k].b1);
            Ln::Set(cv[g].b2, l, c[k].b2);
            Ln::Set(hv[g].x1, l, h[k].x1);
            Ln::Set(hv[g].x2, l, h[k].x2);
            Ln::Set(hv[g].y1, l, h[k].y1);
            Ln::Set(hv[g].y2, l, h[k].y2);
        }
    }

    // Round n with every stage at work (n from D - 1 on), which reads sample
    // n and gives out sample n - (D - 1).
    LOWTIDE_LANES void Round(int n)
    {
        V in[G1 + G2];
        in[0] = Ln::ShiftIn(hv[0].y1, Ln::Splat(buffer[n]));
        for (int g = 1; g < G1; ++g)
            in[g] = Ln::ShiftIn(hv[g].y1, hv[g - 1].y1);
        if constexpr (N2 > 0) {
            // The first side's output of the round before: sample n - N1.
            double x = Ln::Get(hv[G1 - 1].y1, (N1 - 1) % W);
            if constexpr (Shaped)
                x = ShapeAt(x, n - N1);
            in[G1] = Ln::ShiftIn(hv[G1].y1, Ln::Splat(x));
            for (int g = G1 + 1; g < G1 + G2; ++g)
                in[g] = Ln::ShiftIn(hv[g].y1, hv[g - 1].y1);
        }
        for (int g = 0; g < G1 + G2; ++g)
            Biquad::Tick(cv[g], hv[g], in[g]);
        const double out = Ln::Get(hv[VectorOf(D - 1)].y1, LaneOf(D - 1));
        const int i = n - (D - 1);
        buffer[i] = Shaped && N2 == 0 ? ShapeAt(out, i) : out;
    }

    // After round count - 1: the lanes back to the stages, and the last D - 1
    // rounds stage by stage.
    LOWTIDE_LANES void Finish(int count)
    {
        for (int k = 0; k < D; ++k) {
            const int g = VectorOf(k), l = LaneOf(k);
            h[k] = {Ln::Get(hv[g].x1, l), Ln::Get(hv[g].x2, l), Ln::Get(hv[g].y1, l), Ln::Get(hv[g].y2, l)};
        }
        for (int n = count; n < count + D - 1; ++n)
            for (int k = D - 1; k > n - count; --k)
                Stage(k, n - k);
    }
};

// A block shorter than the chain has no round with every stage at work: it
// runs stage by stage.
template <int W, int N1, int N2, bool Shaped>
LOWTIDE_LANES void chainLanes(const BiquadCoefficients* c, BiquadHistory* h, const TubeCurve* shape, bool invert,
                              double* shaped, double* buffer, int count)
{
    if (count < N1 + N2) {
        if constexpr (Shaped)
            shapedChainReference(c, h, N1, N1 + N2, *shape, invert, shaped, buffer, count);
        else
            biquadChainReference(c, h, N1, buffer, count);
        return;
    }
    ChainRounds<W, N1, N2, Shaped> chain(c, h, shape, invert, shaped, buffer);
    chain.Fill();
    for (int n = chain.D - 1; n < count; ++n)
        chain.Round(n);
    chain.Finish(count);
}

// The convolution, and between its taps the rounds of a chain over its
// outputs: each round as soon as its sample is done, so that the chain's
// recursions run in the time of the convolution's independent sums.
template <int W, int N>
struct ChainHook {
    ChainRounds<W, N, 0, false>& chain;
    int next; // the next round
    LOWTIDE_LANES void operator()(int done)
    {
        if (next == 0 && done >= N - 1) {
            chain.Fill();
            next = N - 1;
        } else if (next >= N - 1 && next < done) {
            chain.Round(next++);
        }
    }
};

// The chain's lanes are as wide as the convolution's: its recursions are no
// longer what takes the time. A block shorter than the chain runs the plain sums.
template <int W, int N>
LOWTIDE_LANES void convolveChainLanes(const double* taps, const double* x, int count, double factor,
                                      const BiquadCoefficients* c, BiquadHistory* h, double* out)
{
    if (count < N) {
        convolveChainReference(taps, x, count, factor, c, h, N, out);
        return;
    }
    ChainRounds<W, N, 0, false> chain(c, h, nullptr, false, nullptr, out);
    ChainHook<W, N> hook{chain, 0};
    convolveLanes<W>(taps, x, count, factor, out, hook);
    if (hook.next == 0) {
        chain.Fill();
        hook.next = N - 1;
    }
    for (int n = hook.next; n < count; ++n)
        chain.Round(n);
    chain.Finish(count);
}

// The chains that run with a shape between their two sides: the tone stack
// before the power tube, with or without the equaliser after it.
struct ShapedChainForm {
    int first, stages;
};
constexpr ShapedChainForm kShapedChains[] = {{3, 3}, {3, 12}};
constexpr int kNumShapedChains = sizeof kShapedChains / sizeof kShapedChains[0];

// ---------------------------------------------------------------------------
// The forms of each instruction set, and the table of their entries.

// The chains that follow the convolution in the same pass: the voicing filters after the cabinet.
constexpr int kConvolutionChain = 3;

struct Table {
    void (*convolve)(const double*, const double*, int, double, double*);
    void (*convolveChain)(const double*, const double*, int, double, const BiquadCoefficients*, BiquadHistory*,
                          double*);
    // By factor 1, 2, 4.
    void (*upSample[3])(const double*, const double*, int, int, double, double*);
    void (*decimate[3])(const double*, const double*, int, int, double*);
    // By stage count; a chain runs across lanes only from a block of that many samples on.
    void (*biquadChain[kMaxChain + 1])(const BiquadCoefficients*, BiquadHistory*, double*, int);
    // By kShapedChains.
    void (*shapedChain[kNumShapedChains])(const BiquadCoefficients*, BiquadHistory*, const TubeCurve&, bool, double*,
                                          double*, int);
};

struct Reference {
    static void convolve(const double* t, const double* x, int n, double f, double* o)
    {
        convolveReference(t, x, n, f, o);
    }
    static void convolveChain(const double* t, const double* x, int n, double f, const BiquadCoefficients* c,
                              BiquadHistory* h, double* o)
    {
        convolveChainReference(t, x, n, f, c, h, kConvolutionChain, o);
    }
    template <int L>
    static void upSample(const double* h, const double* x, int b, int e, double g, double* o)
    {
        upSampleReference<L>(h, x, b, e, g, o);
    }
    template <int L>
    static void decimate(const double* h, const double* z, int b, int e, double* y)
    {
        decimateReference<L>(h, z, b, e, y);
    }
    template <int N>
    static void biquadChain(const BiquadCoefficients* c, BiquadHistory* h, double* b, int n)
    {
        biquadChainReference(c, h, N, b, n);
    }
    template <int N1, int N2>
    static void shapedChain(const BiquadCoefficients* c, BiquadHistory* h, const TubeCurve& t, bool inv, double* s,
                            double* b, int n)
    {
        shapedChainReference(c, h, N1, N1 + N2, t, inv, s, b, n);
    }
};

// Two doubles a vector, as every x86-64 processor has.
struct Baseline {
    static constexpr int W = 2;
    static void convolve(const double* t, const double* x, int n, double f, double* o)
    {
        NoHook none;
        convolveLanes<W>(t, x, n, f, o, none);
    }
    static void convolveChain(const double* t, const double* x, int n, double f, const BiquadCoefficients* c,
                              BiquadHistory* h, double* o)
    {
        convolveChainLanes<W, kConvolutionChain>(t, x, n, f, c, h, o);
    }
    template <int L>
    static void upSample(const double* h, const double* x, int b, int e, double g, double* o)
    {
        upSampleLanes<W, L>(h, x, b, e, g, o);
    }
    template <int L>
    static void decimate(const double* h, const double* z, int b, int e, double* y)
    {
        decimateLanes<W, L>(h, z, b, e, y);
    }
    template <int N>
    static void biquadChain(const BiquadCoefficients* c, BiquadHistory* h, double* b, int n)
    {
        chainLanes<W, N, 0, false>(c, h, nullptr, false, nullptr, b, n);
    }
    template <int N1, int N2>
    static void shapedChain(const BiquadCoefficients* c, BiquadHistory* h, const TubeCurve& t, bool inv, double* s,
                            double* b, int n)
    {
        chainLanes<W, N1, N2, true>(c, h, &t, inv, s, b, n);
    }
};

#if LOWTIDE_KERNELS_AVX2
// Four doubles a vector. A chain of three biquads runs in pairs of lanes: one
// vector of four would put a cross-lane shuffle into the recursion's path and
// gain nothing, as the three recursions take the same time side by side.
struct Avx2 {
    static constexpr int W = 4;
    static LOWTIDE_TARGET_AVX2 void convolve(const double* t, const double* x, int n, double f, double* o)
    {
        NoHook none;
        convolveLanes<W>(t, x, n, f, o, none);
    }
    static LOWTIDE_TARGET_AVX2 void convolveChain(const double* t, const double* x, int n, double f,
                                                  const BiquadCoefficients* c, BiquadHistory* h, double* o)
    {
        convolveChainLanes<W, kConvolutionChain>(t, x, n, f, c, h, o);
    }
    template <int L>
    static LOWTIDE_TARGET_AVX2 void upSample(const double* h, const double* x, int b, int e, double g, double* o)
    {
        upSampleLanes<W, L>(h, x, b, e, g, o);
    }
    template <int L>
    static LOWTIDE_TARGET_AVX2 void decimate(const double* h, const double* z, int b, int e, double* y)
    {
        decimateLanes<W, L>(h, z, b, e, y);
    }
    template <int N>
    static LOWTIDE_TARGET_AVX2 void biquadChain(const BiquadCoefficients* c, BiquadHistory* h, double* b, int n)
    {
        chainLanes<(N <= 3 ? 2 : W), N, 0, false>(c, h, nullptr, false, nullptr, b, n);
    }
    template <int N1, int N2>
    static LOWTIDE_TARGET_AVX2 void shapedChain(const BiquadCoefficients* c, BiquadHistory* h, const TubeCurve& t,
                                                bool inv, double* s, double* b, int n)
    {
        chainLanes<W, N1, N2, true>(c, h, &t, inv, s, b, n);
    }
};
#else
// Never chosen: the set is not supported here.
typedef Baseline Avx2;
#endif

template <class Set, size_t... K>
constexpr Table makeTable(std::index_sequence<K...>)
{
    return {Set::convolve,
            Set::convolveChain,
            {Set::template upSample<1>, Set::template upSample<2>, Set::template upSample<4>},
            {Set::template decimate<1>, Set::template decimate<2>, Set::template decimate<4>},
            {nullptr, Set::template biquadChain<K + 1>...},
            {Set::template shapedChain<kShapedChains[0].first, kShapedChains[0].stages - kShapedChains[0].first>,
             Set::template shapedChain<kShapedChains[1].first, kShapedChains[1].stages - kShapedChains[1].first>}};
}

template <class Set>
constexpr Table makeTable()
{
    return makeTable<Set>(std::make_index_sequence<kMaxChain>());
}

const Table kTables[Kernels::kNumInstructionSets] = {makeTable<Reference>(), makeTable<Baseline>(),
                                                     makeTable<Avx2>()};

// -1 until the first call chooses.
std::atomic<int> inUse{-1};

const Table& table()
{
    int set = inUse.load(std::memory_order_relaxed);
    if (set < 0) {
        set = Kernels::Best();
        inUse.store(set, std::memory_order_relaxed);
    }
    return kTables[set];
}

int factorIndex(int factor)
{
    return factor == 4 ? 2 : factor == 2 ? 1 : 0;
}

} // namespace

bool Kernels::IsSupported(InstructionSet set)
{
    switch (set) {
    case kReference:
    case kBaseline:
        return true;
    case kAvx2:
#if LOWTIDE_KERNELS_AVX2
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    default:
        return false;
    }
}

Kernels::InstructionSet Kernels::Best()
{
    return IsSupported(kAvx2) ? kAvx2 : kBaseline;
}

Kernels::InstructionSet Kernels::InUse()
{
    table();
    return static_cast<InstructionSet>(inUse.load(std::memory_order_relaxed));
}

bool Kernels::Use(InstructionSet set)
{
    if (!IsSupported(set))
        return false;
    inUse.store(set, std::memory_order_relaxed);
    return true;
}

const char* Kernels::Name(InstructionSet set)
{
    switch (set) {
    case kReference: return "reference";
    case kBaseline: return "baseline";
    case kAvx2: return "avx2";
    default: return "unknown";
    }
}

void Kernels::Convolve(const double* taps, const double* x, int count, double factor, double* out)
{
    table().convolve(taps, x, count, factor, out);
}

void Kernels::ConvolveChain(const double* taps, const double* x, int count, double factor,
                            const BiquadCoefficients* c, BiquadHistory* h, int stages, double* out)
{
    if (stages == kConvolutionChain)
        table().convolveChain(taps, x, count, factor, c, h, out);
    else
        convolveChainReference(taps, x, count, factor, c, h, stages, out);
}

void Kernels::UpSample(int factor, const double* h, const double* x, int begin, int end, double gain, double* out)
{
    table().upSample[factorIndex(factor)](h, x, begin, end, gain, out);
}

void Kernels::Decimate(int factor, const double* h, const double* z, int begin, int end, double* y)
{
    table().decimate[factorIndex(factor)](h, z, begin, end, y);
}

void Kernels::BiquadChain(const BiquadCoefficients* c, BiquadHistory* h, int stages, double* buffer, int count)
{
    if (stages < 1 || stages > kMaxChain) {
        biquadChainReference(c, h, stages, buffer, count);
        return;
    }
    table().biquadChain[stages](c, h, buffer, count);
}

void Kernels::ShapedChain(const BiquadCoefficients* c, BiquadHistory* h, int first, int stages, const TubeCurve& shape,
                          bool invert, double* shaped, double* buffer, int count)
{
    for (int f = 0; f < kNumShapedChains; ++f) {
        if (kShapedChains[f].first == first && kShapedChains[f].stages == stages) {
            table().shapedChain[f](c, h, shape, invert, shaped, buffer, count);
            return;
        }
    }
    shapedChainReference(c, h, first, stages, shape, invert, shaped, buffer, count);
}
