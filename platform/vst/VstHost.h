#pragma once

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The host side of the callback: what this process answers to the effects it
// hosts, and a record of what they report (automation, begin and end of
// edits, idle, version queries and every other call).
//
// An effect started through start() or handed to adopt() reports to this
// host: its AEffect's user pointer names the host. Calls made before the
// host knows the effect (from inside the entry point) reach the host that is
// starting it on that thread. An effect whose user pointer names no live
// host gets the default answers and is not recorded.
class VstHost {
public:
    struct Call {
        VstInt32 opcode;
        VstInt32 index;
        VstIntPtr value;
        float opt;
    };

    // What the host answers. Set before the effects are started.
    struct Answers {
        VstIntPtr version = 2400;
        float sampleRate = 44100.0f;
        VstInt32 blockSize = 512;
        VstInt32 processLevel = kVstProcessLevelUnknown;
        std::string vendor;   // empty: not answered
        std::string product;  // empty: not answered
        VstInt32 vendorVersion = 0;
    };

    enum class Start { started, refused, wrongMagic, noDispatcher };

    static constexpr std::size_t kDefaultCapacity = 1024;

    // The record keeps at most `capacity` calls; it is reserved here, so that
    // recording never allocates on the plug-in's thread.
    explicit VstHost(std::size_t capacity = kDefaultCapacity);
    virtual ~VstHost();
    VstHost(const VstHost&) = delete;
    VstHost& operator=(const VstHost&) = delete;

    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt);

    // Calls the entry with this host's callback. effect is set only when the
    // entry returned an effect with the VST magic and a dispatcher; an effect
    // without the magic is never called or written to.
    Start start(VstEntry entry, AEffect*& effect);
    // start() for callers that need no reason: the effect, or nullptr.
    AEffect* create(VstEntry entry);
    // An effect created some other way reports to this host from now on.
    void adopt(AEffect* effect);

    std::vector<Call> calls() const;
    // Moves the record into out (replacing what it held) and empties it, in
    // one step: no call is lost between the two.
    void take(std::vector<Call>& out);
    std::size_t count(VstInt32 opcode) const;
    // Calls that came when the record was full.
    std::size_t dropped() const;
    void clear();

    Answers answers;

protected:
    // The answer to one call, after it has been recorded. No lock is held:
    // an override may call back into the effect.
    virtual VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);

private:
    static VstHost* hostOf(AEffect* effect);
    void record(const Call& call);

    mutable std::mutex recordLock;
    std::vector<Call> received;
    std::size_t overflow = 0;
    VstHost* nextLive = nullptr;
};
