// Random block lengths 0..8192, random sample rates between blocks and random
// input. With a rate from 8000 to 384000 Hz and input within +-1 the output
// must be finite; any other rate must merely not crash.
#include "fuzz/FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzPlugin plugin;
    plugin.dispatch(effSetProgram, 0, in.ConsumeIntegralInRange(0, 9), nullptr, 0.0f);
    plugin.dispatch(effMainsChanged, 0, 1);
    bool rateInRange = true;
    std::vector<float> block;

    while (in.remaining_bytes() > 0) {
        if (in.ConsumeBool()) {
            float rate;
            if (in.ConsumeBool()) {
                rate = in.ConsumeFloatingPointInRange(8000.0f, 384000.0f);
            } else {
                const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
                std::memcpy(&rate, &bits, sizeof rate);
            }
            plugin.dispatch(effMainsChanged, 0, 0);
            plugin.dispatch(effSetSampleRate, 0, 0, nullptr, rate);
            plugin.dispatch(effMainsChanged, 0, 1);
            // The chain keeps its old rate when it ignores the new one.
            if (rate > 0.0f)
                rateInRange = rateInRange && rate >= 8000.0f && rate <= 384000.0f;
        }
        const int n = in.ConsumeIntegralInRange(0, 8192);
        block.resize(static_cast<std::size_t>(n));
        // A few bytes shape the whole block, so long blocks stay cheap to find.
        const float amp = in.ConsumeFloatingPointInRange(0.0f, 1.0f);
        const float step = in.ConsumeFloatingPointInRange(0.0f, 3.2f);
        const bool square = in.ConsumeBool();
        for (int k = 0; k < n; ++k) {
            const float s = std::sin(step * static_cast<float>(k));
            block[static_cast<std::size_t>(k)] = amp * (square ? (s < 0.0f ? -1.0f : 1.0f) : s);
        }
        plugin.run(block.data(), n, rateInRange);
    }
    return 0;
}
