/*
 * Plays the host's side: starts an effect through its entry, then receives its callbacks, records
 * them and answers a few. callback() is one plain function for all hosts, so hostOf() finds the
 * right one from the effect's user pointer, which adopt() sets, or else from the host whose
 * start() is running on this thread. The record has a limited capacity and its own lock; a second
 * lock guards the process-wide list of hosts.
 */
#include "platform/vst/VstHost.h"

#include <algorithm>
#include <cstring>

namespace {

// Every host alive in the process. A user pointer is trusted only when it
// names one of them: a plug-in may have written anything there.
std::mutex liveLock;
// Head of a list linked through nextLive, newest first; read and changed only under liveLock.
VstHost* firstLive = nullptr;

// The host whose start() is running on this thread.
thread_local VstHost* starting = nullptr;

// A text answer into the plug-in's buffer of kVstMaxVendorStrLen bytes.
VstIntPtr copyText(const std::string& text, void* ptr)
{
    if (!ptr || text.empty())
        return 0;
    // One byte is kept for the terminator: of 70 characters, 63 are copied and the zero goes into
    // the last byte.
    const std::size_t n = std::min<std::size_t>(text.size(), kVstMaxVendorStrLen - 1);
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = 0;
    return 1;
}

}  // namespace

VstHost::VstHost(std::size_t capacity)
{
    // Reserved once, so that record() never has to grow the vector.
    received.reserve(capacity);
    std::lock_guard<std::mutex> hold(liveLock);
    nextLive = firstLive;
    firstLive = this;
}

VstHost::~VstHost()
{
    std::lock_guard<std::mutex> hold(liveLock);
    // at points to the link that leads to the current host, either firstLive or the nextLive
    // before it, so removing the head needs no case of its own.
    for (VstHost** at = &firstLive; *at; at = &(*at)->nextLive) {
        if (*at == this) {
            *at = nextLive;
            break;
        }
    }
}

VstHost* VstHost::hostOf(AEffect* effect)
{
    if (effect && effect->user) {
        std::lock_guard<std::mutex> hold(liveLock);
        for (VstHost* h = firstLive; h; h = h->nextLive)
            if (h == effect->user)
                return h;
    }
    // While the entry runs, adopt() hasn't set user yet, so early callbacks find their host this
    // way. Outside start() this is null.
    return starting;
}

VstIntPtr VstHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                            float opt)
{
    VstHost* host = hostOf(effect);
    if (!host) {
        // Built on first need, after hostOf() has released liveLock, which the constructor takes
        // itself. Calls that end here are answered but not recorded.
        static VstHost unknown(0);
        return unknown.answer(effect, opcode, index, value, ptr, opt);
    }
    host->record({opcode, index, value, opt});
    return host->answer(effect, opcode, index, value, ptr, opt);
}

VstHost::Start VstHost::start(VstEntry entry, AEffect*& effect)
{
    effect = nullptr;
    // Saved so that when an entry starts another host on the same thread, the outer start() gets
    // its own host back afterwards.
    VstHost* const outer = starting;
    starting = this;
    AEffect* made = entry ? entry(callback) : nullptr;
    starting = outer;
    if (!made)
        return Start::refused;
    // magic is checked before the dispatcher is read, and user is written only after both checks
    // pass. On a failure effect stays null.
    if (made->magic != kEffectMagic)
        return Start::wrongMagic;
    if (!made->dispatcher)
        return Start::noDispatcher;
    adopt(made);
    effect = made;
    return Start::started;
}

AEffect* VstHost::create(VstEntry entry)
{
    AEffect* effect = nullptr;
    start(entry, effect);
    return effect;
}

void VstHost::adopt(AEffect* effect)
{
    if (effect)
        effect->user = this;
}

void VstHost::record(const Call& call)
{
    std::lock_guard<std::mutex> hold(recordLock);
    // When full, the earliest calls stay and later ones are only counted.
    if (received.size() < received.capacity())
        received.push_back(call);
    else
        ++overflow;
}

std::vector<VstHost::Call> VstHost::calls() const
{
    std::lock_guard<std::mutex> hold(recordLock);
    return received;
}

void VstHost::take(std::vector<Call>& out)
{
    std::lock_guard<std::mutex> hold(recordLock);
    // Copied, not swapped: a swap would give away the reserved storage, and record() could then
    // drop calls too early.
    out.assign(received.begin(), received.end());
    received.clear();  // keeps the capacity
    overflow = 0;
}

std::size_t VstHost::count(VstInt32 opcode) const
{
    std::lock_guard<std::mutex> hold(recordLock);
    // Covers only the calls still held: dropped ones and those removed by take() or clear() don't
    // count.
    return static_cast<std::size_t>(
        std::count_if(received.begin(), received.end(), [opcode](const Call& c) { return c.opcode == opcode; }));
}

std::size_t VstHost::dropped() const
{
    std::lock_guard<std::mutex> hold(recordLock);
    return overflow;
}

void VstHost::clear()
{
    std::lock_guard<std::mutex> hold(recordLock);
    received.clear();  // keeps the capacity
    overflow = 0;
}

VstIntPtr VstHost::answer(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return answers.version;
    case audioMasterGetSampleRate:
        // The fraction is cut off: a rate of 44100.5 would answer 44100.
        return static_cast<VstIntPtr>(answers.sampleRate);
    case audioMasterGetBlockSize:
        return answers.blockSize;
    case audioMasterGetCurrentProcessLevel:
        return answers.processLevel;
    case audioMasterGetVendorString:
        return copyText(answers.vendor, ptr);
    case audioMasterGetProductString:
        return copyText(answers.product, ptr);
    case audioMasterGetVendorVersion:
        return answers.vendorVersion;
    default:
        // Automation, idle, edits, time info, capability queries: recorded, nothing to do.
        return 0;
    }
}
