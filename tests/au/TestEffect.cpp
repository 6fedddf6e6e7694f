/*
 * Doubles its input and writes down the slices and MIDI events the base class hands it, so tests
 * can see how the base drives an effect. The component entry passes each call to the SDK's
 * dispatcher for this class. Construction is counted, optionally slowed and optionally made to
 * fail before any parameters or presets exist. Settings and records are static: they are shared by
 * all instances, outlive them, and carry over between tests until resetRecords is called.
 */
#include "tests/au/TestEffect.h"

#include <chrono>
#include <stdexcept>
#include <thread>

TestEffect::Failure TestEffect::failure = TestEffect::Failure::none;
int TestEffect::constructionMilliseconds = 0;
std::atomic<int> TestEffect::constructing{0};
std::atomic<int> TestEffect::mostAtOnce{0};
std::atomic<int> TestEffect::destroyed{0};
std::vector<TestEffect::Slice> TestEffect::slices;
std::vector<TestEffect::Midi> TestEffect::midi;

// Call this while no unit is being built or rendered, since the vectors and the failure setting
// have no lock.
void TestEffect::resetRecords()
{
    failure = Failure::none;
    constructionMilliseconds = 0;
    constructing = 0;
    mostAtOnce = 0;
    destroyed = 0;
    slices.clear();
    midi.clear();
}

TestEffect::TestEffect(ComponentInstance instance)
    : AUMIDIEffectBase(instance, false), presets{{0, CFSTR("First")}, {1, CFSTR("Second")}}, presetArray(nullptr)
{
    const int now = ++constructing;
    // Raises the maximum without a lock. A failed exchange reloads `most`, so the loop ends once
    // this count is stored or another thread has stored one at least as large: with now = 2 and
    // most = 1 it stores 2.
    for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);)
        ;
    if (constructionMilliseconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(constructionMilliseconds));
    // Lowered before the throws below, so a failed construction does not stay in the count.
    --constructing;
    // A throw here means the destructor never runs: `destroyed` stays unchanged and presetArray,
    // still null, needs no release. The postConstructor failure passes through and is thrown
    // later, from PostConstructor.
    switch (failure) {
    case Failure::allocation:
        throw std::bad_alloc();
    case Failure::status32:
        throw static_cast<OSStatus>(kAudioUnitErr_FailedInitialization);
    case Failure::status16:
        throw static_cast<OSErr>(-50);
    case Failure::other:
        throw std::runtime_error("no");
    default:
        break;
    }
    CreateElements();
    Globals()->SetParameter(0, 0.5f);
    Globals()->SetParameter(1, 0.25f);
    const void* records[] = {&presets[0], &presets[1]};
    // With null callbacks the array holds bare pointers to the presets members, so its entries are
    // valid only while this object lives.
    presetArray = CFArrayCreate(kCFAllocatorDefault, records, 2, nullptr);
}

TestEffect::~TestEffect()
{
    CFRelease(presetArray);
    ++destroyed;
}

void TestEffect::PostConstructor()
{
    AUMIDIEffectBase::PostConstructor();
    if (failure == Failure::postConstructor)
        throw static_cast<OSStatus>(kAudioUnitErr_FailedInitialization);
}

UInt32 TestEffect::SupportedNumChannels(const AUChannelInfo** outInfo)
{
    // Static, because the caller keeps the pointer after the return. The count is returned even
    // when outInfo is null.
    static const AUChannelInfo infos[] = {{1, 1}, {2, 2}};
    if (outInfo)
        *outInfo = infos;
    return 2;
}

OSStatus TestEffect::ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& in, AudioBufferList& out,
                                        UInt32 frames)
{
    AudioUnitParameterValue p0 = 0;
    Globals()->GetParameter(0, p0);
    slices.push_back({static_cast<const float*>(AUBufferList::GetBuffer(in, 0).mData),
                      static_cast<float*>(AUBufferList::GetBuffer(out, 0).mData), frames, p0});
    for (UInt32 c = 0; c < out.mNumberBuffers; ++c) {
        const float* source = static_cast<const float*>(AUBufferList::GetBuffer(in, c).mData);
        float* target = static_cast<float*>(AUBufferList::GetBuffer(out, c).mData);
        for (UInt32 k = 0; k < frames; ++k)
            target[k] = 2.0f * source[k];
    }
    return noErr;
}

OSStatus TestEffect::GetPresets(CFArrayRef* outData) const
{
    // The caller receives its own reference and must release it.
    if (outData)
        *outData = static_cast<CFArrayRef>(CFRetain(presetArray));
    return noErr;
}

OSStatus TestEffect::NewFactoryPresetSet(const AUPreset& preset)
{
    if (preset.presetNumber > 1)
        return kAudioUnitErr_InvalidPropertyValue;
    SetAFactoryPresetAsCurrent(preset);
    return noErr;
}

OSStatus TestEffect::HandleMidiEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 startFrame)
{
    midi.push_back({status, channel, data1, data2, startFrame});
    return noErr;
}

namespace {

ComponentResult testEffectEntry(ComponentParameters* params, Handle storage)
{
    return ComponentEntryPoint<TestEffect>::Dispatch(params, reinterpret_cast<TestEffect*>(storage));
}

}  // namespace

Component RegisterTestEffect()
{
    ComponentDescription d = {fourCC("aufx"), fourCC("TEfx"), fourCC("Lwtt"), 0, 0};
    return RegisterComponent(&d, testEffectEntry, 0, nullptr, nullptr, nullptr);
}
