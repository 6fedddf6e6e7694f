#pragma once

#include <memory>
#include <string>

// The amp a bass player on Linux would otherwise pick, loaded as an LV2 host
// loads it (through lilv) so that it can be timed beside ours: guitarix's full
// amp with its bass tone stack and its 1x15 cabinet. Mono in, mono out.
//
// It gets only the host features it asks for: URID mapping, a worker (run
// synchronously, in the calling thread, as an offline host may), the bound on
// the block length and the options that state it.
class PeerAmp {
public:
    static constexpr const char* kUri = "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX";
    static constexpr float kToneStack = 16; // port t_model
    static constexpr float kCabinet = 12;   // port c_model, "1x15"

    // Throws std::runtime_error when the plug-in cannot be found or started.
    PeerAmp(double rate, int maxBlock);
    ~PeerAmp();
    PeerAmp(const PeerAmp&) = delete;
    PeerAmp& operator=(const PeerAmp&) = delete;

    // count <= maxBlock samples from in to out (which may not overlap). The
    // caller's floating-point control word is kept: the peer may set its own
    // denormal modes while it runs, and they must not leak into our timing.
    void process(const float* in, float* out, int count);

    // Requests the peer made to its worker, and whether it ever changed the
    // floating-point control word.
    long workRequests() const;
    bool changedControlWord() const;

private:
    struct Host;
    std::unique_ptr<Host> host;
};
