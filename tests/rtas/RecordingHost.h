#pragma once

#include "platform/rtas/RTASPlugIn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// The host's side of the processes it makes: what the plug-in reports of
// its own control changes, touches and releases, in order.
class RecordingHost : public IProcessHost {
public:
    enum Kind { changed, touched, released };
    struct Event {
        Kind kind;
        IEffectProcess* process;
        std::int32_t control;
        double value;
        bool operator==(const Event& o) const
        {
            return kind == o.kind && process == o.process && control == o.control && value == o.value;
        }
    };

    void ControlChanged(IEffectProcess* p, std::int32_t control, double value) override
    {
        events.push_back({changed, p, control, value});
    }
    void ControlTouched(IEffectProcess* p, std::int32_t control) override
    {
        events.push_back({touched, p, control, 0.0});
    }
    void ControlReleased(IEffectProcess* p, std::int32_t control) override
    {
        events.push_back({released, p, control, 0.0});
    }

    std::vector<Event> events;
};

struct DestroyProcess {
    void operator()(IEffectProcess* process) const { process->Destroy(); }
};
typedef std::unique_ptr<IEffectProcess, DestroyProcess> ProcessPtr;

// A mono track's render: the input in blocks of the given length, through
// one process, in place when asked, as the host's process thread calls it.
inline std::vector<float> renderMono(IEffectProcess& process, const std::vector<float>& input, int block,
                                     bool inPlace = false)
{
    std::vector<float> in(input), out(input.size(), -7.0f);
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block)) {
        const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(block, input.size() - at));
        float* ins[1] = {in.data() + at};
        float* outs[1] = {(inPlace ? in.data() : out.data()) + at};
        process.Render(ins, outs, n);
    }
    return inPlace ? in : out;
}

// A bass-like test signal: a low sine under noise, loud enough to drive the amp.
inline std::vector<float> bassSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        v[static_cast<std::size_t>(k)] =
            0.6f * static_cast<float>(std::sin(2.0 * M_PI * 55.0 * k / 44100.0)) + noise(gen);
    return v;
}
