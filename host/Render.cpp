/*
 * Runs a whole render: it opens the input, loads the plug-in at the input's rate, applies the
 * program and parameters, then lets the session drive the block loop. The lambda given to
 * session.run() is the bridge between the two sides, since the session deals in interleaved
 * samples and the plug-in in one buffer per channel. Returning early at any step leaves the output
 * uncommitted; only session.finish() puts it in place.
 */
#include "host/Render.h"

#include "host/RenderSession.h"
#include "host/VstPlugin.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int render(const RenderOptions& options)
{
    RenderSession session;
    if (const int status = session.open(options.input, options.rate, options.output))
        return status;
    const Source& source = session.source();

    std::string error;
    VstPlugin plugin;
    if (!plugin.load(options.plugin, static_cast<float>(source.rate), static_cast<int>(options.block), error))
        return fail(error);
    VstClient& fx = plugin.client();
    AEffect* e = plugin.effect();
    if (e->numOutputs < 1)
        return fail("plug-in '" + options.plugin + "' has no outputs");
    // Both the function pointer and the flag are required, as the loop below calls nothing but
    // processReplacing.
    if (!e->processReplacing || !(e->flags & effFlagsCanReplacing))
        return fail("plug-in '" + options.plugin + "' does not offer replacing processing");

    // Before the parameters, so that loading a program cannot overwrite values given explicitly.
    if (!options.program.empty() && !plugin.selectProgram(options.program, error))
        return fail(error);
    for (const auto& set : options.sets) {
        if (set.first < 0 || set.first >= e->numParams)
            return fail("parameter " + std::to_string(set.first) + " is out of range (the plug-in has " +
                        std::to_string(e->numParams) + " parameters)");
        fx.setParameter(static_cast<int>(set.first), set.second);
    }

    // Outputs beyond the second get buffers but are not written to the file.
    const int outChannels = e->numOutputs >= 2 ? 2 : 1;
    if (const int status = session.start(outChannels))
        return status;

    const int block = static_cast<int>(options.block);
    const int numIn = std::max(e->numInputs, 0);
    // At least two slots each way, so the indexes 0 and 1 used below exist even for a plug-in with
    // no inputs.
    const int inSlots = std::max(numIn, 2), outSlots = std::max(e->numOutputs, 2);
    std::vector<std::vector<float>> inBuf(inSlots, std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> outBuf(outSlots, std::vector<float>(block, 0.0f));
    std::vector<float*> inPtr(inSlots), outPtr(outSlots);
    for (int c = 0; c < inSlots; ++c)
        inPtr[c] = inBuf[c].data();
    for (int c = 0; c < outSlots; ++c)
        outPtr[c] = outBuf[c].data();

    plugin.resume();
    const int status = session.run(block, [&](const float* in, float* out, int n, std::string&) {
        for (int k = 0; k < n; ++k) {
            if (source.channels == 1) {
                // A mono source feeds the first input alone; the others keep the zeros they were
                // created with.
                inBuf[0][k] = in[k];
            } else if (numIn >= 2) {
                inBuf[0][k] = in[2 * k];
                inBuf[1][k] = in[2 * k + 1];
            } else {
                // Two channels into fewer than two inputs are averaged, which keeps the level in
                // range: 0.5 and 0.25 give 0.375.
                inBuf[0][k] = 0.5f * (in[2 * k] + in[2 * k + 1]);
            }
        }
        fx.processReplacing(inPtr.data(), outPtr.data(), n);
        // Interleaves the result: in stereo, channel 1 of frame 3 lands at index 3 * 2 + 1 = 7.
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < outChannels; ++c)
                out[static_cast<std::size_t>(k) * outChannels + c] = outBuf[c][k];
        return true;
    });
    if (status)
        return status;
    plugin.suspend();
    const std::string name = fx.effectName();
    // The success message below has to wait for this, because the file can still fail to be
    // completed or renamed.
    if (const int finished = session.finish())
        return finished;
    std::printf("Wrote %s: %lld frames, %d channel%s, %ld Hz, through %s\n", options.output.c_str(),
                static_cast<long long>(session.done()), outChannels, outChannels == 1 ? "" : "s", source.rate,
                name.empty() ? options.plugin.c_str() : ("'" + name + "'").c_str());
    return 0;
}
