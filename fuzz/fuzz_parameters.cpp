// setParameter with any float (NaN, infinities, huge, negative) and any index,
// read back and shown between blocks. The output must stay finite whenever
// every value the host sent lies within 0..1.
#include "fuzz/FuzzHost.h"

#include "dsp/ParameterIndex.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <vector>

// Feeds parameter changes to one plug-in instance until the fuzz input is used up. Each pass sets
// a parameter through the effect's own function pointers, reads it back, asks for its three texts
// through the dispatcher, sometimes changes program, then renders up to 128 samples. The instance
// lives through the whole run, so allInRange does too: once cleared, it leaves the finite check
// off for every later block.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzPlugin plugin;
    AEffect* fx = plugin.effect();
    std::vector<float> block(128);
    for (std::size_t k = 0; k < block.size(); ++k)
        block[k] = 0.8f * std::sin(0.07f * static_cast<float>(k));
    bool allInRange = true;
    char text[256];

    while (in.remaining_bytes() > 0) {
        const VstInt32 index = in.ConsumeBool() ? in.ConsumeIntegralInRange(0, kNumParams - 1) : in.ConsumeIntegral<VstInt32>();
        float value;
        if (in.ConsumeBool()) {
            value = in.ConsumeFloatingPointInRange(0.0f, 1.0f);
        } else {
            // Raw bits reach NaN and the infinities, which the ranged draw cannot give.
            const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
            std::memcpy(&value, &bits, sizeof value);
        }
        fx->setParameter(fx, index, value);
        // NaN fails both comparisons, so the negated test counts it as out of range.
        if (index >= 0 && index < 20 && !(value >= 0.0f && value <= 1.0f))
            allInRange = false;
        fx->getParameter(fx, index);
        std::memset(text, 0, sizeof text);
        plugin.dispatch(effGetParamDisplay, index, 0, text, 0.0f);
        plugin.dispatch(effGetParamLabel, index, 0, text, 0.0f);
        plugin.dispatch(effGetParamName, index, 0, text, 0.0f);
        if (in.ConsumeBool())
            plugin.dispatch(effSetProgram, 0, in.ConsumeIntegralInRange(-1, 11), nullptr, 0.0f);
        plugin.run(block.data(), in.ConsumeIntegralInRange(0, 128), allInRange);
    }
    return 0;
}
