/*
 * Checks a stereo equaliser of nine stages: seven peaking bands, one extra peaking stage and a
 * gain stage, each with a left and a right filter. Some tests set parameters and read them back
 * from the block and its filters; others run noise or a sine through it and look at the samples. A
 * changed setting leaves its filters pending until audio is processed, so tests that look for a
 * newly started fade call settle first. Samples are compared exactly where two paths must do the
 * same arithmetic.
 */
#include "dsp/GraphicEQ7.h"

#include "BlockSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double kFs = 44100.0;
using G = GraphicEQ7;

std::vector<double> noise(int n, unsigned seed)
{
    return blocktest::lcgNoise(n, seed);
}

void run(GraphicEQ7& eq, std::vector<double>& signal, const std::vector<int>& blocks = {512})
{
    blocktest::runInBlocks(eq, signal, blocks);
}

// Lets the pending crossfades of both channels' filters finish on silence.
void settle(GraphicEQ7& eq)
{
    // 2048 samples are 46 ms at 44100 Hz, longer than the 31 ms of a filter fade. Both buffers are
    // passed so that the right filters get audio too.
    std::vector<double> left(2048, 0.0), right(2048, 0.0);
    for (int pos = 0; pos < 2048; pos += 512)
        eq.process(left.data() + pos, right.data() + pos, 512);
    // A failing ASSERT returns from this helper only, and the calling test carries on. A failure
    // here can therefore explain later ones in the same test.
    for (int k = 0; k < GraphicEQ7::kStages; ++k)
        for (const Filter* f : {&eq.Left(k), &eq.Right(k)})
            ASSERT_FALSE(f->IsFading() || f->IsPending()) << "stage " << k;
}

// Half a second lets the pending fades and the transient die away.
double measuredMagnitude(GraphicEQ7& eq, int freqHz)
{
    return blocktest::sineMagnitude(eq, freqHz, 22050, kFs);
}

// Checks that both channels' filters of a stage hold the given settings.
void expectStage(GraphicEQ7& eq, int stage, int type, double freq, double Q, double gain)
{
    for (Filter* f : {&eq.Left(stage), &eq.Right(stage)}) {
        SCOPED_TRACE("stage " + std::to_string(stage) + (f == &eq.Left(stage) ? " left" : " right"));
        const FilterParameters p = f->GetParameters();
        EXPECT_TRUE(p.enabled);
        EXPECT_EQ(p.type, type);
        EXPECT_EQ(p.freq, freq);
        EXPECT_EQ(p.Q, Q);
        EXPECT_EQ(p.gain, gain);
    }
}

TEST(GraphicEQ7, ConstructorLeavesSetOneFlatAndOnAt44100)
{
    GraphicEQ7 eq;
    const GraphicEQ7Parameters p = eq.GetParameters();
    EXPECT_TRUE(p.enabled);
    EXPECT_EQ(p.mode, 1);
    for (double g : p.bandGain)
        EXPECT_EQ(g, 0.0);
    EXPECT_EQ(p.extraFreq, 1000.0);
    EXPECT_EQ(p.extraQ, 0.7071);
    EXPECT_EQ(p.extraGain, 0.0);
    EXPECT_EQ(p.outputGain, 0.0);
    EXPECT_EQ(eq.GetFs(), 44100.0);
    EXPECT_EQ(eq.GetBypass().GetState(), 1.0);
    // Written out here rather than read from kCentres, so that a wrong number in that table is
    // caught. Each centre is twice the one before: 80 Hz doubled six times gives 5120 Hz.
    const double set1[7] = {80, 160, 320, 640, 1280, 2560, 5120};
    for (int k = 0; k < 7; ++k)
        expectStage(eq, k, Filter::kPeaking, set1[k], 1.0, 0.0);
    expectStage(eq, G::kExtraStage, Filter::kPeaking, 1000.0, 0.7071, 0.0);
    expectStage(eq, G::kOutputStage, Filter::kGainOnly, 6400.0, 1.0, 0.0);
    for (int k = 0; k < GraphicEQ7::kStages; ++k) {
        EXPECT_EQ(eq.Left(k).GetFs(), 44100.0);
        EXPECT_EQ(eq.Right(k).GetFs(), 44100.0);
    }
}

// The mode goes to the nearest integer with halves rounded up, and a result outside 0 to 2 is
// refused. So 1.5 gives set 2 and -0.5 gives set 0, while 2.5 becomes 3 and -0.6 becomes -1, and
// both leave set 1 in force.
TEST(GraphicEQ7, CentreSetIsRoundedAndMovesAllSevenBandsOfBothChannels)
{
    struct SetCase {
        double value;
        int wantMode;
    };
    // Each row starts from the constructor's set 1.
    const std::vector<SetCase> cases = {
        {1.5, 2}, {-0.4, 0}, {2.5, 1}, {-0.6, 1}, {0.6, 1}, {1.49, 1}, {2.0, 2}, {-0.5, 0},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.value);
        GraphicEQ7 eq;
        eq.SetParameter(GraphicEQ7::kBandGain0 + 3, 4.5); // band 3's gain, which a change of set must keep
        // Runs out the fades that earlier settings left pending, so that a pending filter further
        // down can come only from the change of set.
        settle(eq);
        eq.SetParameter(GraphicEQ7::kMode, c.value);
        EXPECT_EQ(eq.GetParameter(GraphicEQ7::kMode), c.wantMode);
        for (int k = 0; k < 7; ++k) {
            expectStage(eq, k, Filter::kPeaking, GraphicEQ7::kCentres[c.wantMode][k], 1.0, k == 3 ? 4.5 : 0.0);
            // Re-selecting the current set must leave the filters steady.
            EXPECT_EQ(eq.Left(k).IsPending(), c.wantMode != 1);
            EXPECT_EQ(eq.Right(k).IsPending(), c.wantMode != 1);
        }
        EXPECT_FALSE(eq.Left(GraphicEQ7::kExtraStage).IsPending());
        EXPECT_FALSE(eq.Left(GraphicEQ7::kOutputStage).IsPending());
    }
}

// A value passes two checks, one in the block and one in the filter. A frequency of 0 fails the
// first, so the block still reports 1000. 30000 Hz passes it but lies above 22050 Hz, so the block
// reports 30000 while both filters stay at 1000.
TEST(GraphicEQ7, SettingsReachTheirStageInBothChannelsAndRefusedOnesAreNotStored)
{
    struct SettingCase {
        std::string what;
        int index;
        double value;
        double stored;            // GetParameter(index) afterwards
        int stage, filterIndex;   // where it must arrive
        double filterValue;       // what that Filter then holds
    };
    const std::vector<SettingCase> cases = {
        {"band 0 gain", G::kBandGain0, 6.0, 6.0, 0, Filter::kGain, 6.0},
        {"band 6 gain", G::kBandGain0 + 6, -12.0, -12.0, 6, Filter::kGain, -12.0},
        {"extra frequency", G::kExtraFreq, 2500.0, 2500.0, G::kExtraStage, Filter::kFreq, 2500.0},
        {"extra frequency 0 is ignored", G::kExtraFreq, 0.0, 1000.0, G::kExtraStage, Filter::kFreq, 1000.0},
        {"extra frequency above half the rate is stored but refused by the filter", G::kExtraFreq, 30000.0, 30000.0,
         G::kExtraStage, Filter::kFreq, 1000.0},
        {"extra Q", G::kExtraQ, 3.0, 3.0, G::kExtraStage, Filter::kQ, 3.0},
        {"extra Q -1 is ignored", G::kExtraQ, -1.0, 0.7071, G::kExtraStage, Filter::kQ, 0.7071},
        {"extra gain", G::kExtraGain, -3.0, -3.0, G::kExtraStage, Filter::kGain, -3.0},
        {"output gain", G::kOutputGain, -6.0, -6.0, G::kOutputStage, Filter::kGain, -6.0},
        {"index 13 is ignored", G::kNumParameters, 5.0, 0.0, G::kOutputStage, Filter::kGain, 0.0},
    };
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicEQ7 eq;
        eq.SetParameter(c.index, c.value);
        EXPECT_EQ(eq.GetParameter(c.index), c.stored);
        EXPECT_EQ(eq.Left(c.stage).GetParameter(c.filterIndex), c.filterValue);
        EXPECT_EQ(eq.Right(c.stage).GetParameter(c.filterIndex), c.filterValue);
    }
}

TEST(GraphicEQ7, OnOffMovesOnlyTheBlocksBypassAndRepeatsStartNoFade)
{
    GraphicEQ7 eq;
    settle(eq);
    eq.SetParameter(GraphicEQ7::kEnabled, 0.5);
    EXPECT_FALSE(eq.GetBypass().IsFading()) << "already on";
    eq.SetParameter(GraphicEQ7::kEnabled, 0.49);
    EXPECT_EQ(eq.GetParameter(GraphicEQ7::kEnabled), 0.0);
    EXPECT_TRUE(eq.GetBypass().IsFading());
    // No audio has run since the switch, yet the state already reads 0.0: it gives the target of
    // the fade, while IsFading tells that the mix is still on its way.
    EXPECT_EQ(eq.GetBypass().GetState(), 0.0);
    for (int k = 0; k < GraphicEQ7::kStages; ++k)
        for (const Filter* f : {&eq.Left(k), &eq.Right(k)})
            EXPECT_EQ(f->GetBypass().GetState(), 1.0) << "single stages are never switched";
    eq.SetParameter(GraphicEQ7::kEnabled, 0.5);
    EXPECT_EQ(eq.GetBypass().GetState(), 1.0);
}

TEST(GraphicEQ7, SwitchedOffAndFadedOutLeavesTheBufferBitIdentical)
{
    GraphicEQ7 eq;
    eq.SetParameter(GraphicEQ7::kBandGain0, 12.0); // audible, so the test would see any processing
    settle(eq);
    eq.SetParameter(GraphicEQ7::kEnabled, 0.0);
    // 20 ms at 44100 Hz are 882 samples, and the fade takes one more before the bypass goes
    // inactive. With a shorter block the next noise would still be partly filtered.
    std::vector<double> fade = noise(883, 1);
    eq.process(fade.data(), 883);
    ASSERT_FALSE(eq.GetBypass().IsActive());
    const std::vector<double> x = noise(3000, 2);
    std::vector<double> y = x;
    run(eq, y, {17, 512, 1});
    EXPECT_EQ(y, x);
}

TEST(GraphicEQ7, FlatInEveryCentreSet)
{
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        GraphicEQ7 eq;
        eq.SetParameter(GraphicEQ7::kMode, m);
        settle(eq);
        const std::vector<double> x = noise(4096, 3);
        std::vector<double> y = x;
        run(eq, y);
        for (size_t i = 0; i < x.size(); ++i) {
            // Nine sections that cancel only up to coefficient rounding and the flush.
            ASSERT_NEAR(y[i], x[i], 1e-12) << "sample " << i;
        }
    }
}

TEST(GraphicEQ7, BandGainIsHeardAtItsCentreAndOutputGainEverywhere)
{
    struct GainCase {
        std::string what;
        int mode, index;
        double gain;
        // Frequency of the test sine in Hz. In the band rows it is that band's centre in the
        // chosen set.
        int probe;
        double wantDb;
    };
    // A peaking band reaches its gain exactly at its centre; the 0 dB bands
    // around it are flat. Output gain scales every frequency.
    const std::vector<GainCase> cases = {
        {"set 2, band 3 at 500 Hz", 2, G::kBandGain0 + 3, 12.0, 500, 12.0},
        {"set 0, band 0 at 100 Hz", 0, G::kBandGain0, -9.0, 100, -9.0},
        {"set 1, band 6 at 5120 Hz", 1, G::kBandGain0 + 6, 6.0, 5120, 6.0},
        {"output gain at 1234 Hz", 1, G::kOutputGain, -6.0, 1234, -6.0},
    };
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicEQ7 eq;
        eq.SetParameter(GraphicEQ7::kMode, c.mode);
        eq.SetParameter(c.index, c.gain);
        const double db = 20.0 * std::log10(measuredMagnitude(eq, c.probe));
        // The transients of the 31 ms fades and of the bands are long gone;
        // the rest is rounding.
        EXPECT_NEAR(db, c.wantDb, 1e-7);
    }
}

TEST(GraphicEQ7, OutputDoesNotDependOnHowTheSignalIsSplitIntoBlocks)
{
    const std::vector<double> x = noise(6000, 4);
    // There is no settle here, so the fades started by these settings run through the first blocks
    // and must also come out the same for each split.
    auto configure = [](GraphicEQ7& eq) {
        eq.SetParameter(GraphicEQ7::kMode, 2);
        eq.SetParameter(GraphicEQ7::kBandGain0 + 2, 7.0);
        eq.SetParameter(GraphicEQ7::kOutputGain, -2.0);
    };
    GraphicEQ7 whole;
    configure(whole);
    std::vector<double> want = x;
    whole.process(want.data(), static_cast<int>(want.size()));
    // The length 0 in the second split must neither change the filters' state nor advance a fade.
    for (const std::vector<int>& split : std::vector<std::vector<int>>{{1}, {3, 0, 250, 1021}, {64}}) {
        SCOPED_TRACE(split.size());
        GraphicEQ7 eq;
        configure(eq);
        std::vector<double> y = x;
        run(eq, y, split);
        EXPECT_EQ(y, want);
    }
}

// The steady chain is an arrangement of the same arithmetic: it must match
// running the nine left filters one after another, bit for bit, also for
// blocks shorter than the chain and when a change makes one stage fade.
TEST(GraphicEQ7, SteadyChainGivesTheSamplesOfStageByStageFiltering)
{
    auto configure = [](GraphicEQ7& eq) {
        eq.SetParameter(GraphicEQ7::kMode, 0);
        // The gains run from -9 dB for band 0 to 9 dB for band 6 in steps of 3, so band 3 sits at
        // 0 dB until it is changed below.
        for (int k = 0; k < 7; ++k)
            eq.SetParameter(GraphicEQ7::kBandGain0 + k, 3.0 * k - 9.0);
        eq.SetParameter(GraphicEQ7::kExtraGain, 5.0);
        eq.SetParameter(GraphicEQ7::kOutputGain, -1.5);
        settle(eq);
    };
    // eq runs as a whole block. After configure, ref only lends its left filters, which the loop
    // calls one by one.
    GraphicEQ7 eq, ref;
    configure(eq);
    configure(ref);
    const std::vector<double> x = noise(9000, 7);
    std::vector<double> y = x, want = x;
    const std::vector<int> blocks = {512, 9, 10, 8, 1, 700, 333};
    size_t pos = 0, k = 0;
    while (pos < x.size()) {
        const int n = static_cast<int>(std::min<size_t>(blocks[k++ % blocks.size()], x.size() - pos));
        // One round of the lengths is 1573 samples, so the third round starts at 3146 and reaches
        // 4386 before its last block. That is the only block start inside the window, so the gain
        // changes once, from 0 to 1 dB. Other lengths move the block starts, and a step over the
        // whole window would leave fading untested.
        if (pos >= 4000 && pos < 4000 + 512) {
            eq.SetParameter(GraphicEQ7::kBandGain0 + 3, 1.0);
            ref.SetParameter(GraphicEQ7::kBandGain0 + 3, 1.0);
        }
        eq.process(y.data() + pos, n);
        for (int s = 0; s < GraphicEQ7::kStages; ++s)
            ref.Left(s).process(want.data() + pos, n);
        pos += n;
    }
    EXPECT_EQ(y, want);
}

TEST(GraphicEQ7, SetFsReachesEveryFilterAndIgnoresBadRates)
{
    for (double rate : {0.0, -48000.0, 44100.0}) {
        SCOPED_TRACE(rate);
        GraphicEQ7 eq;
        // With nothing pending beforehand, a pending filter after SetFs would show that a refused
        // or unchanged rate had touched it.
        settle(eq);
        eq.SetFs(rate);
        EXPECT_EQ(eq.GetFs(), 44100.0);
        for (int k = 0; k < GraphicEQ7::kStages; ++k) {
            EXPECT_FALSE(eq.Left(k).IsPending());
            EXPECT_FALSE(eq.Right(k).IsPending());
        }
    }
    GraphicEQ7 eq;
    eq.SetFs(96000.0);
    EXPECT_EQ(eq.GetFs(), 96000.0);
    EXPECT_EQ(eq.GetBypass().GetFs(), 96000.0);
    for (int k = 0; k < GraphicEQ7::kStages; ++k) {
        EXPECT_EQ(eq.Left(k).GetFs(), 96000.0);
        EXPECT_EQ(eq.Right(k).GetFs(), 96000.0);
    }
    // A lower rate moves the centres that no longer fit, filter by filter.
    eq.SetFs(8000.0);
    // Band 6 of set 1 stands at 5120 Hz, above the limit of 0.499 * 8000 = 3992 Hz, and is moved
    // down to it. Band 5 at 2560 Hz fits and keeps its centre.
    EXPECT_EQ(eq.Left(6).GetParameter(Filter::kFreq), 0.499 * 8000.0);
    EXPECT_EQ(eq.Left(5).GetParameter(Filter::kFreq), 2560.0);
}

TEST(GraphicEQ7, TwoBufferFormRunsEachChannelLikeTheMonoForm)
{
    // Different noise in each channel makes swapped or mixed buffers show up.
    const std::vector<double> left = noise(3000, 5), right = noise(3000, 6);
    GraphicEQ7 stereo, monoL, monoR;
    for (GraphicEQ7* eq : {&stereo, &monoL, &monoR})
        eq->SetParameter(GraphicEQ7::kBandGain0 + 1, 5.0);
    std::vector<double> l = left, r = right, wantL = left, wantR = right;
    for (int pos = 0; pos < 3000; pos += 600) {
        stereo.process(l.data() + pos, r.data() + pos, 600);
        monoL.process(wantL.data() + pos, 600);
        monoR.process(wantR.data() + pos, 600);
    }
    EXPECT_EQ(l, wantL);
    EXPECT_EQ(r, wantR);
}

} // namespace
