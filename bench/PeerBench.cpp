// Ours against the peer amp, in the same process on the same input: the
// built-in bass line in blocks of 256, our whole plug-in through its AEffect
// (program 0, mono) and the peer through LV2. The two take turns block by
// block, the first of each pair alternating, so that both see the same load
// and clock; an iteration is one pass over the line by each. The figure is
// the ratio peer / ours of each pass, the median over the passes.
#include "PeerAmp.h"
#include "PluginInstance.h"
#include "host/BassLine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kBlock = 256;
constexpr int kPairs = 21;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Pass {
    double ours = 0.0; // seconds
    double peer = 0.0;
};

void BM_PeerRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const double rate = static_cast<double>(state.range(0));
    const std::vector<float> line = BassLine::render(rate);
    const int blocks = static_cast<int>(line.size()) / kBlock;

    PluginInstance ours(static_cast<float>(rate), kBlock, false);
    PeerAmp peer(rate, kBlock);
    std::vector<float> peerOut(kBlock);

    auto runOurs = [&](int b) {
        std::copy(line.begin() + b * kBlock, line.begin() + (b + 1) * kBlock, ours.in.begin());
        ours.run();
        benchmark::DoNotOptimize(ours.left.data());
    };
    auto runPeer = [&](int b) {
        peer.process(line.data() + b * kBlock, peerOut.data(), kBlock);
        benchmark::DoNotOptimize(peerOut.data());
    };
    // Past both amps' start-up: our fades, the peer's cabinet set-up.
    for (int pass = 0; pass < 2; ++pass)
        for (int b = 0; b < blocks; ++b) {
            runOurs(b);
            runPeer(b);
        }
    const long setUpRequests = peer.workRequests();

    std::vector<Pass> passes;
    passes.reserve(kPairs);
    for (auto _ : state) {
        Pass p;
        for (int b = 0; b < blocks; ++b) {
            const bool oursFirst = b % 2 == 0;
            const auto t0 = Clock::now();
            oursFirst ? runOurs(b) : runPeer(b);
            const auto t1 = Clock::now();
            oursFirst ? runPeer(b) : runOurs(b);
            const auto t2 = Clock::now();
            const double first = std::chrono::duration<double>(t1 - t0).count();
            const double second = std::chrono::duration<double>(t2 - t1).count();
            p.ours += oursFirst ? first : second;
            p.peer += oursFirst ? second : first;
        }
        state.SetIterationTime(p.ours + p.peer);
        passes.push_back(p);
    }

    std::vector<double> ratio, oursNs, peerNs;
    const double samples = static_cast<double>(blocks) * kBlock;
    for (const Pass& p : passes) {
        ratio.push_back(p.peer / p.ours);
        oursNs.push_back(p.ours / samples * 1e9);
        peerNs.push_back(p.peer / samples * 1e9);
    }
    state.counters["peer_over_ours"] = median(ratio);
    state.counters["ours_ns_per_sample"] = median(oursNs);
    state.counters["peer_ns_per_sample"] = median(peerNs);
    if (peer.workRequests() != setUpRequests)
        state.SkipWithError("the peer used its worker while timed");
    if (peer.changedControlWord())
        state.SetLabel("peer sets its own denormal modes; restored after each of its blocks");
}

} // namespace

BENCHMARK(BM_PeerRatio)->ArgName("rate")->Arg(44100)->Arg(48000)->Arg(96000)->Iterations(kPairs)->UseManualTime()->Unit(benchmark::kMillisecond);
