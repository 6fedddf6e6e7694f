#include "dsp/Filter.h"
#include "dsp/GraphicEQ7.h"
#include "dsp/LWT.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// Counts every allocation of this test executable; the tests below look only at
// the count across processing calls.
namespace {
std::atomic<long> gAllocations{0};
}

void* operator new(std::size_t size)
{
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Block lengths seen once before; after that, processing (steady, fading,
// switching) must not allocate.
template <class Block>
long allocationsWhileProcessing(Block& block)
{
    std::vector<double> buf(512, 0.25);
    block.process(buf.data(), 512);
    block.process(buf.data(), 256);
    const long before = gAllocations.load();
    for (int i = 0; i < 20; ++i) {
        if (i == 3)
            block.SetParameter(4, 6.0);
        if (i == 8)
            block.SetParameter(0, 0.0);
        if (i == 12)
            block.SetParameter(0, 1.0);
        block.process(buf.data(), i % 3 == 0 ? 256 : 512);
    }
    return gAllocations.load() - before;
}

TEST(NoAllocation, FilterAndEqualiserProcessWithoutAllocatingForKnownBlockLengths)
{
    Filter f;
    EXPECT_EQ(allocationsWhileProcessing(f), 0);
    GraphicEQ7 eq;
    EXPECT_EQ(allocationsWhileProcessing(eq), 0);
}

TEST(NoAllocation, ChainProcessesWithoutAllocatingForKnownBlockLengthsAndSmallerFactors)
{
    auto chain = std::make_unique<LWT>();
    EXPECT_EQ(allocationsWhileProcessing(*chain), 0);
    // And with another oversampling factor.
    chain->SetFs(96000);
    EXPECT_EQ(allocationsWhileProcessing(*chain), 0);
}

} // namespace
