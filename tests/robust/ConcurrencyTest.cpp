// A host thread changes parameters and programs and reads their texts while
// the audio thread processes, as hosts do with automation and program lists.
#include "tests/robust/HostedEffect.h"

#include "plugin/FactoryPrograms.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

void fillSine(std::vector<float>& in)
{
    for (std::size_t k = 0; k < in.size(); ++k)
        in[k] = 0.7f * std::sin(0.031f * static_cast<float>(k));
}

double maxAbsDifference(const std::vector<float>& a, const std::vector<float>& b, int n)
{
    double worst = 0.0;
    for (int k = 0; k < n; ++k)
        worst = std::max(worst, std::fabs(static_cast<double>(a[static_cast<std::size_t>(k)])
                                          - static_cast<double>(b[static_cast<std::size_t>(k)])));
    return worst;
}

}  // namespace

TEST(Concurrency, HostThreadChangesWhileAudioRunsThenSettlesLikeAFreshInstance)
{
    constexpr int kBlock = 256;
    HostedEffect busy(kBlock);
    fillSine(busy.in);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};

    std::thread audio([&] {
        while (!stop.load()) {
            busy.run(kBlock);
            for (int k = 0; k < kBlock; ++k)
                ASSERT_TRUE(std::isfinite(busy.left[static_cast<std::size_t>(k)]));
            blocks.fetch_add(1);
        }
    });

    char text[256];
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    unsigned step = 0;
    while (std::chrono::steady_clock::now() < until) {
        ++step;
        const int i = static_cast<int>(step % kNumParams);
        busy.fx->setParameter(i, static_cast<float>((step * 37) % 101) / 100.0f);
        busy.fx->getParameter(i);
        busy.fx->getParameterDisplay(i, text);
        busy.fx->getParameterLabel(i, text);
        if (step % 64 == 0)
            busy.fx->setProgram(static_cast<int>((step / 64) % kFactoryProgramCount));
        if (step % 97 == 0)
            busy.fx->getProgramName(text);
    }
    stop = true;
    audio.join();
    ASSERT_GT(blocks.load(), 0);

    // The last settings must be what the audio thread uses from now on: after
    // the fades, a long silence and the same settings on both, the busy
    // instance sounds like a fresh one. The busy instance's programs hold the
    // edits made while they were current, so the settings are sent one by one.
    HostedEffect fresh(kBlock);
    for (HostedEffect* h : {&busy, &fresh}) {
        h->fx->setProgram(3);
        for (int i = 0; i < kNumParams; ++i)
            h->fx->setParameter(i, static_cast<float>(kFactoryPrograms[3].values[i]));
        std::fill(h->in.begin(), h->in.end(), 0.0f);
        for (int b = 0; b < 2000; ++b)
            h->run(kBlock);
        fillSine(h->in);
        h->run(kBlock);
    }
    // Filter histories decay to exact zeros only through their flush; a tiny
    // remainder from the busy past is allowed.
    EXPECT_LT(maxAbsDifference(busy.left, fresh.left, kBlock), 1e-4);
}
