// Any opcode, index, value and opt, with a valid buffer behind ptr, between blocks.
#include "fuzz/FuzzHost.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Large enough for every text and record a host passes; exact-size heap
// allocation lets the address sanitizer see any write past it.
constexpr std::size_t kPtrBytes = 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    FuzzPlugin plugin;
    std::vector<float> block(64, 0.25f);

    while (in.remaining_bytes() > 0) {
        const int opcode = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 80) : in.ConsumeIntegral<int>();
        if (opcode == effClose)
            continue;  // closing deletes the instance; the fixture does it last
        const VstInt32 index = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 40) : in.ConsumeIntegral<VstInt32>();
        const VstIntPtr value = in.ConsumeBool() ? in.ConsumeIntegralInRange<VstIntPtr>(-2, 40)
                                                 : in.ConsumeIntegral<VstIntPtr>();
        float opt;
        const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
        std::memcpy(&opt, &bits, sizeof opt);
        // Opcodes that read a text find a terminated one; the others find zeros.
        std::string text = in.ConsumeRandomLengthString(kPtrBytes - 1);
        char* ptr = new char[kPtrBytes]();
        std::memcpy(ptr, text.c_str(), text.size() + 1);
        plugin.dispatch(opcode, index, value, ptr, opt);
        delete[] ptr;

        if (in.ConsumeBool())
            plugin.run(block.data(), in.ConsumeIntegralInRange(0, 64), false);
    }
    return 0;
}
