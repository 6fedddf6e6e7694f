#include "dsp/Filter.h"
#include "dsp/GraphicEQ7.h"
#include "dsp/LWT.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A setting sent before the block of the given round.
struct Change {
    int round;
    int index;
    double value;
};

// Block lengths seen once before; after that, processing (steady, fading,
// switching) must not allocate. `seen` is asked after every block whether
// the switching it looks for has happened.
template <class Block>
long allocationsWhileProcessing(Block& block, const std::vector<Change>& changes,
                                const std::function<void(const Block&)>& seen)
{
    std::vector<double> buf(512, 0.25);
    block.process(buf.data(), 512);
    block.process(buf.data(), 256);
    allocation::Counter counter;
    for (int round = 0; round < 24; ++round) {
        for (const Change& c : changes)
            if (c.round == round)
                block.SetParameter(c.index, c.value);
        block.process(buf.data(), round % 3 == 0 ? 256 : 512);
        seen(block);
    }
    return counter.count();
}

TEST(NoAllocation, FilterAndEqualiserProcessWithoutAllocatingForKnownBlockLengths)
{
    bool filterOut = false;
    Filter f;
    EXPECT_EQ(allocationsWhileProcessing<Filter>(
                  f, {{3, Filter::kGain, 6.0}, {8, Filter::kEnabled, 0.0}, {12, Filter::kEnabled, 1.0}},
                  [&](const Filter& x) { filterOut = filterOut || !x.GetBypass().IsActive(); }),
              0);
    EXPECT_TRUE(filterOut) << "the filter was switched out and in again";

    bool eqOut = false;
    GraphicEQ7 eq;
    EXPECT_EQ(allocationsWhileProcessing<GraphicEQ7>(eq,
                                                     {{3, GraphicEQ7::kBandGain0 + 2, 6.0},
                                                      {8, GraphicEQ7::kEnabled, 0.0},
                                                      {12, GraphicEQ7::kEnabled, 1.0}},
                                                     [&](const GraphicEQ7& x) {
                                                         eqOut = eqOut || !x.GetBypass().IsActive();
                                                     }),
              0);
    EXPECT_TRUE(eqOut) << "the equaliser was switched out and in again";
}

// Every kind of change the chain makes: coefficient fades in the gain circuit,
// the tubes and the filters, and the on/off fades of the equaliser, the
// cabinet and the master crossfade, each run to its end and back.
TEST(NoAllocation, ChainProcessesWithoutAllocatingForKnownBlockLengthsAndSmallerFactors)
{
    const std::vector<Change> changes = {
        {2, kGainParam, 0.8},          {2, kBoostParam, 0.0},         {2, kEqBand3Param, 6.0},
        {2, kDriveParam, 6.0},         {5, kEqEnableParam, 0.0},      {5, kCabinetSelectParam, 2.0},
        {5, kBrightParam, 0.0},        {10, kEqEnableParam, 1.0},     {10, kCabinetSelectParam, 1.0},
        {10, kDeepParam, 0.0},         {13, kMasterEnableParam, 0.0}, {18, kMasterEnableParam, 1.0},
    };
    for (double rate : {44100.0, 96000.0}) {
        SCOPED_TRACE(rate);
        auto chain = std::make_unique<LWT>();
        chain->SetFs(rate);
        bool eqOut = false, cabinetOut = false, masterOut = false;
        EXPECT_EQ(allocationsWhileProcessing<LWT>(*chain, changes,
                                                  [&](const LWT& c) {
                                                      eqOut = eqOut || !c.eq.GetBypass().IsActive();
                                                      cabinetOut = cabinetOut || !c.cabinet.GetBypass().IsActive();
                                                      masterOut = masterOut || !c.master.IsActive();
                                                  }),
                  0);
        // The switches reached their blocks and faded all the way.
        EXPECT_TRUE(eqOut);
        EXPECT_TRUE(cabinetOut);
        EXPECT_TRUE(masterOut);
        EXPECT_TRUE(chain->master.IsActive()) << "and the chain runs again";
        EXPECT_EQ(chain->cabinet.GetParameter(LWTCabinet::kType), 1.0);
    }
}

// A longer block that arrives while every block is steady (the chain then
// runs its filters, tubes and cabinet in longer loops, not through their own
// process) still grows their dry copies, so that the switches and fades that
// follow at that length find the storage they need.
TEST(NoAllocation, ChainChangedAfterALongerSteadyBlockDoesNotAllocate)
{
    auto chain = std::make_unique<LWT>();
    std::vector<double> buf(2048);
    auto sine = [&] {
        for (size_t i = 0; i < buf.size(); ++i)
            buf[i] = 0.3 * std::sin(0.02 * static_cast<double>(i));
    };
    // Past the fades of construction, in short blocks.
    for (int round = 0; round < 40; ++round) {
        sine();
        chain->process(buf.data(), 256);
    }
    ASSERT_FALSE(chain->eq.GetBypass().IsFading());
    sine();
    chain->process(buf.data(), 2048);
    allocation::Counter counter;
    const int changes[][2] = {{kTrebleParam, 6}, {kDriveParam, 3}, {kBrightParam, 0}, {kDeepParam, 0},
                              {kEqBand2Param, 4}, {kEqEnableParam, 0}, {kCabinetSelectParam, 2}};
    for (const auto& change : changes)
        chain->SetParameter(change[0], change[1]);
    for (int round = 0; round < 4; ++round) {
        sine();
        chain->process(buf.data(), 2048);
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_FALSE(chain->eq.GetBypass().IsActive()) << "the equaliser faded out";
    EXPECT_FALSE(chain->cabinet.GetBypass().IsActive()) << "and so did the cabinet";
}

// The way out of bad values: non-finite input samples, and a block silenced
// with every history cleared after a setting overflowed the filters.
TEST(NoAllocation, ChainRecoversFromBadValuesWithoutAllocating)
{
    auto chain = std::make_unique<LWT>();
    std::vector<double> buf(512, 0.25);
    chain->process(buf.data(), 512);
    int silentBlocks = 0;
    double lastPeak = 0.0;
    allocation::Counter counter;
    for (int round = 0; round < 24; ++round) {
        if (round == 4)
            chain->SetParameter(kBassParam, 9000.0);
        if (round == 6)
            chain->SetParameter(kBassParam, 0.0);
        for (int i = 0; i < 512; ++i)
            buf[i] = 0.25 * std::sin(0.05 * i);
        if (round % 5 == 1) {
            buf[100] = std::numeric_limits<double>::quiet_NaN();
            buf[200] = -std::numeric_limits<double>::infinity();
        }
        chain->process(buf.data(), 512);
        lastPeak = 0.0;
        for (double v : buf)
            lastPeak = std::max(lastPeak, std::fabs(v));
        silentBlocks += lastPeak == 0.0;
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_GT(silentBlocks, 0) << "a block was silenced";
    EXPECT_GT(lastPeak, 0.0) << "and the chain sounds again";
}

} // namespace
