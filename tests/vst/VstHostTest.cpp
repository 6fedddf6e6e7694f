/*
 * Exercises the host side of the VST layer: starting an effect from an entry function, tying it to
 * one host, answering its calls and recording them. Effects speak through the static
 * VstHost::callback, which has to work out which host is meant. The entries below stand for
 * well-behaved and broken plug-ins, and report() plays an effect calling its host. Later tests
 * cover the record's capacity, calls nested inside an answer, and reports from other threads while
 * the record is being read.
 */
#include "tests/vst/StandInEffect.h"

#include "platform/vst/VstClient.h"
#include "platform/vst/VstHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Entries as plug-ins have them: one asks for the host's version first and
// refuses a host without one, one asks nothing, three are broken.
StandInEffect* made = nullptr;

// Calls the host twice before returning, first with no effect at all and then with one the host
// has not yet been handed. Both must reach the host that is running the entry.
AEffect* askingEntry(audioMasterCallback host)
{
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    // Ownership passes out through made, and the test must take it before another entry overwrites
    // the pointer.
    made = new StandInEffect();
    // Before the host has the effect: a call with it, its user pointer still empty.
    host(&made->effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
    return &made->effect;
}

AEffect* silentEntry(audioMasterCallback)
{
    made = new StandInEffect();
    return &made->effect;
}

AEffect* refusingEntry(audioMasterCallback)
{
    return nullptr;
}

// Static, so that the effect outlives the entry and the test can inspect it after the host has
// rejected it.
StandInEffect wrongMagic;
AEffect* wrongMagicEntry(audioMasterCallback)
{
    wrongMagic.effect.magic = fourCharCode('N', 'o', 'p', 'e');
    // Reset on each run, so that a non-null pointer afterwards could only come from the host.
    wrongMagic.effect.user = nullptr;
    return &wrongMagic.effect;
}

// Keeps its valid magic, so a start gets past that check and fails on the dispatcher alone.
StandInEffect noDispatcher;
AEffect* noDispatcherEntry(audioMasterCallback)
{
    noDispatcher.effect.dispatcher = nullptr;
    return &noDispatcher.effect;
}

// What the effect says to its host, as a plug-in says it.
VstIntPtr report(AEffect* e, VstInt32 opcode, VstInt32 index = 0, float opt = 0.0f, void* ptr = nullptr)
{
    // No host is named here; callback must find it from the effect.
    return VstHost::callback(e, opcode, index, 0, ptr, opt);
}

TEST(VstHost, StartsAnEffectThatThenReportsToItAlone)
{
    VstHost first, second;
    AEffect* effect = nullptr;
    ASSERT_EQ(first.start(askingEntry, effect), VstHost::Start::started);
    // Takes over the first effect before silentEntry replaces made.
    const std::unique_ptr<StandInEffect> firstMade(made);
    ASSERT_EQ(effect, &made->effect);
    AEffect* secondEffect = second.create(silentEntry);
    const std::unique_ptr<StandInEffect> secondMade(made);
    ASSERT_EQ(secondEffect, &made->effect);

    // The version query from inside the entry and the call before the user
    // pointer was set both reached the host that was starting the effect.
    std::vector<VstHost::Call> calls = first.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    EXPECT_EQ(calls[1].opcode, audioMasterCurrentId);

    // Drops the two calls from the start, so that the count below covers the reports alone.
    first.clear();
    report(effect, audioMasterAutomate, 7, 0.25f);
    report(effect, audioMasterBeginEdit, 7);
    report(effect, audioMasterEndEdit, 7);
    report(effect, audioMasterIdle);
    report(secondEffect, audioMasterAutomate, 2, 0.5f);

    // calls is a snapshot and has to be fetched again to show the new reports.
    calls = first.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, 7);
    EXPECT_EQ(calls[0].opt, 0.25f);
    EXPECT_EQ(calls[1].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[3].opcode, audioMasterIdle);
    EXPECT_EQ(first.count(audioMasterAutomate), 1u);

    // second was never cleared, so a size of 1 also shows that silentEntry caused no calls and
    // that none of first's reports strayed here.
    ASSERT_EQ(second.calls().size(), 1u);
    EXPECT_EQ(second.calls()[0].index, 2);
}

TEST(VstHost, StartReportsWhyAnEntryGaveNoEffect)
{
    struct Case {
        const char* name;
        VstEntry entry;
        VstHost::Start result;
    };
    const Case cases[] = {
        {"refusing", refusingEntry, VstHost::Start::refused},
        {"no entry", nullptr, VstHost::Start::refused},
        {"wrong magic", wrongMagicEntry, VstHost::Start::wrongMagic},
        {"no dispatcher", noDispatcherEntry, VstHost::Start::noDispatcher},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VstHost host;
        // Starts out non-null, so the null below must have been written by start.
        AEffect* effect = &noDispatcher.effect;
        EXPECT_EQ(host.start(c.entry, effect), c.result);
        EXPECT_EQ(effect, nullptr);
        // create goes through the same failures but has only a null return to show for them.
        EXPECT_EQ(host.create(c.entry), nullptr);
    }
    EXPECT_EQ(wrongMagic.effect.user, nullptr) << "an effect without the magic is never written to";

    VstHost host;
    // askingEntry reads 0 as no host and returns before it allocates, so there is nothing to free.
    host.answers.version = 0;
    AEffect* effect = nullptr;
    EXPECT_EQ(host.start(askingEntry, effect), VstHost::Start::refused) << "version 0 means no host";
}

TEST(VstHost, AnEffectMadeElsewhereIsAdopted)
{
    VstHost host;
    StandInEffect standIn;
    // The user pointer is still null and no start is running, so this call belongs to nobody.
    report(&standIn.effect, audioMasterIdle);
    EXPECT_TRUE(host.calls().empty()) << "not this host's until adopted";
    host.adopt(&standIn.effect);
    report(&standIn.effect, audioMasterIdle);
    EXPECT_EQ(host.count(audioMasterIdle), 1u);
}

TEST(VstHost, UnknownEffectsGetTheDefaultAnswersAndNoRecord)
{
    VstHost host;
    // Differs from the default 2400, so an answer of 2400 shows that this host was not consulted.
    host.answers.version = 2300;
    StandInEffect standIn;
    // A valid address that is not a host: callback must not take a non-null user pointer as proof
    // of one.
    int notAHost = 0;
    standIn.effect.user = &notAHost;  // what a plug-in may leave there
    EXPECT_EQ(report(&standIn.effect, audioMasterVersion), 2400);
    EXPECT_EQ(report(nullptr, audioMasterVersion), 2400);
    EXPECT_TRUE(host.calls().empty());

    // A host that has gone away is no longer trusted either.
    auto gone = std::make_unique<VstHost>();
    // The effect belongs to gone until the reset; after that its calls must fall back to the
    // default answer.
    gone->adopt(&standIn.effect);
    gone.reset();
    EXPECT_EQ(report(&standIn.effect, audioMasterVersion), 2400);
}

TEST(VstHost, AnswersWhatItWasToldAndBoundsItsTexts)
{
    VstHost host;
    StandInEffect standIn;
    host.adopt(&standIn.effect);
    AEffect* e = &standIn.effect;
    // Has to be longer than kVstMaxVendorStrLen, because the byte just past that limit is checked
    // below.
    char text[128];

    EXPECT_EQ(report(e, audioMasterVersion), 2400);
    EXPECT_EQ(report(e, audioMasterGetSampleRate), 44100);
    EXPECT_EQ(report(e, audioMasterGetCurrentProcessLevel), kVstProcessLevelUnknown);
    EXPECT_EQ(report(e, audioMasterGetVendorString, 0, 0.0f, text), 0) << "no vendor given";
    EXPECT_EQ(report(e, audioMasterAutomate), 0);
    EXPECT_EQ(report(e, audioMasterBeginEdit), 0);

    host.answers.sampleRate = 96000.0f;
    host.answers.blockSize = 64;
    host.answers.processLevel = kVstProcessLevelOffline;
    host.answers.vendorVersion = 1000;
    host.answers.vendor = "Lowtide";
    // Longer than the limit allows, to force a cut.
    host.answers.product = std::string(100, 'p');
    EXPECT_EQ(report(e, audioMasterGetSampleRate), 96000);
    EXPECT_EQ(report(e, audioMasterGetBlockSize), 64);
    EXPECT_EQ(report(e, audioMasterGetCurrentProcessLevel), kVstProcessLevelOffline);
    EXPECT_EQ(report(e, audioMasterGetVendorVersion), 1000);
    EXPECT_EQ(report(e, audioMasterGetVendorString, 0, 0.0f, text), 1);
    EXPECT_STREQ(text, "Lowtide");
    // A vendor is set by now, so the 0 comes from the missing buffer.
    EXPECT_EQ(report(e, audioMasterGetVendorString, 0, 0.0f, nullptr), 0);
    // The plug-in's buffer holds kVstMaxVendorStrLen bytes with the terminator.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(report(e, audioMasterGetProductString, 0, 0.0f, text), 1);
    // Building a string from text stops at the terminator, so this proves both the cut and the
    // terminator's place.
    EXPECT_EQ(std::string(text), std::string(kVstMaxVendorStrLen - 1, 'p'));
    // The fill byte just past the limit is intact, so the copy stayed inside the plug-in's buffer.
    EXPECT_EQ(text[kVstMaxVendorStrLen], 'x');
}

TEST(VstHost, TheRecordKeepsItsCapacityAndCountsWhatItDrops)
{
    // With room for 4, the reports numbered 0 to 3 are kept and 4 to 9 are counted as dropped,
    // which makes 6.
    VstHost host(4);
    StandInEffect standIn;
    host.adopt(&standIn.effect);
    for (int i = 0; i < 10; ++i)
        report(&standIn.effect, audioMasterAutomate, i);
    const std::vector<VstHost::Call> calls = host.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[3].index, 3) << "the first calls are kept";
    EXPECT_EQ(host.dropped(), 6u);
    host.clear();
    EXPECT_EQ(host.dropped(), 0u);
    // Clearing also frees the room: a full record takes calls again.
    report(&standIn.effect, audioMasterIdle);
    EXPECT_EQ(host.calls().size(), 1u);
}

// The host may call into the effect while answering, and the effect may
// call the host again from there.
class CallingBackHost : public VstHost {
protected:
    VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) override
    {
        // Limited to one opcode so that the nesting ends: the automate call idles the editor, the
        // effect answers with audioMasterIdle, and that inner call passes straight to the base
        // class. A lock held by the host around answer would be met again by the inner call.
        if (opcode == audioMasterAutomate)
            VstClient(effect).idleEditor();
        return VstHost::answer(effect, opcode, index, value, ptr, opt);
    }
};

TEST(VstHost, AnAnswerMayCallIntoTheEffectWhichCallsBack)
{
    CallingBackHost host;
    StandInEffect standIn;
    standIn.host = VstHost::callback;
    host.adopt(&standIn.effect);
    report(&standIn.effect, audioMasterAutomate, 1, 0.5f);
    EXPECT_EQ(host.count(audioMasterAutomate), 1u);
    EXPECT_EQ(host.count(audioMasterIdle), 1u);
}

TEST(VstHost, CallsFromSeveralThreadsAreAllRecorded)
{
    // The 4 threads send 500 calls each, 2000 in all, so nothing is dropped for lack of room and a
    // shortfall means a lost record.
    VstHost host(4096);
    StandInEffect standIn;
    host.adopt(&standIn.effect);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&standIn, t] {
            for (int i = 0; i < 500; ++i)
                report(&standIn.effect, t % 2 ? audioMasterIdle : audioMasterAutomate, i);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(host.calls().size(), 2000u);
    // Threads 1 and 3 send idle calls, 500 each; the other two send automate calls.
    EXPECT_EQ(host.count(audioMasterIdle), 1000u);
}

TEST(VstHost, TakingTheRecordWhileAnotherThreadReportsLosesNoCall)
{
    const int total = 20000;
    // Room for the whole run, so nothing is dropped even if the reporter finishes before the first
    // take.
    VstHost host(total);
    StandInEffect standIn;
    host.adopt(&standIn.effect);
    std::thread reporter([&standIn] {
        for (int i = 0; i < total; ++i)
            report(&standIn.effect, audioMasterAutomate, i);
    });
    std::vector<VstInt32> seen;
    std::vector<VstHost::Call> batch;
    // Ends once the full number has arrived, so a lost call would keep this loop running.
    while (seen.size() < static_cast<std::size_t>(total)) {
        // take must replace what batch held and empty the record in one step. Leftovers in batch
        // would be appended twice, and a gap between copying and emptying could swallow a call.
        host.take(batch);
        for (const VstHost::Call& c : batch)
            seen.push_back(c.index);
    }
    reporter.join();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(total));
    // A single thread reports, so the order of recording is the order of the indices, across
    // batches too.
    for (int i = 0; i < total; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i) << "in order, none twice, none lost";
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.dropped(), 0u);
}

}  // namespace
