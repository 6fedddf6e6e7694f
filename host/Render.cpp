#include "host/Render.h"

#include "host/Interrupts.h"
#include "host/OutputFile.h"
#include "host/PendingOutput.h"
#include "host/Progress.h"
#include "host/Source.h"
#include "host/VstPlugin.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int render(const RenderOptions& options)
{
    int format = 0;
    if (!OutputFile::formatFor(options.output, format))
        return usage("cannot tell the output type from '" + options.output +
                     "' (use .wav, .aif, .aiff, .flac, .ogg or .au)");
    std::string error;
    Source source;
    if (!source.open(options.input, options.rate, error))
        return fail(error);
    PendingOutput output;
    if (!output.prepare(options.output, options.input, error))
        return fail(error);

    VstPlugin plugin;
    if (!plugin.load(options.plugin, static_cast<float>(source.rate), static_cast<int>(options.block), error))
        return fail(error);
    VstClient& fx = plugin.client();
    AEffect* e = plugin.effect();
    if (e->numOutputs < 1)
        return fail("plug-in '" + options.plugin + "' has no outputs");
    if (!e->processReplacing || !(e->flags & effFlagsCanReplacing))
        return fail("plug-in '" + options.plugin + "' does not offer replacing processing");

    if (!options.program.empty() && !plugin.selectProgram(options.program, error))
        return fail(error);
    for (const auto& set : options.sets) {
        if (set.first < 0 || set.first >= e->numParams)
            return fail("parameter " + std::to_string(set.first) + " is out of range (the plug-in has " +
                        std::to_string(e->numParams) + " parameters)");
        fx.setParameter(static_cast<int>(set.first), set.second);
    }

    const int outChannels = e->numOutputs >= 2 ? 2 : 1;
    if (Source::known(source.frames) && !OutputFile::holds(format, outChannels, source.frames, options.output, error))
        return fail(error);
    // Before the temporary file exists, so that no signal can leave it behind.
    catchInterrupts();
    if (!output.open(format, outChannels, source.rate, error))
        return fail(error);

    const int block = static_cast<int>(options.block);
    const int numIn = std::max(e->numInputs, 0);
    const int inSlots = std::max(numIn, 2), outSlots = std::max(e->numOutputs, 2);
    std::vector<std::vector<float>> inBuf(inSlots, std::vector<float>(block, 0.0f));
    std::vector<std::vector<float>> outBuf(outSlots, std::vector<float>(block, 0.0f));
    std::vector<float*> inPtr(inSlots), outPtr(outSlots);
    for (int c = 0; c < inSlots; ++c)
        inPtr[c] = inBuf[c].data();
    for (int c = 0; c < outSlots; ++c)
        outPtr[c] = outBuf[c].data();
    std::vector<float> interleavedIn(static_cast<std::size_t>(block) * source.channels);
    std::vector<float> interleavedOut(static_cast<std::size_t>(block) * outChannels);

    Progress progress(source.frames, source.rate);
    sf_count_t done = 0;
    plugin.resume();
    for (;;) {
        if (interrupted()) {
            progress.finish();
            return fail("interrupted; '" + options.output + "' was not written");
        }
        const sf_count_t got = source.read(interleavedIn.data(), block, error);
        if (got < 0) {
            progress.finish();
            return fail(error);
        }
        if (got == 0)
            break;
        const int n = static_cast<int>(got);
        for (int k = 0; k < n; ++k) {
            if (source.channels == 1) {
                inBuf[0][k] = interleavedIn[k];
            } else if (numIn >= 2) {
                inBuf[0][k] = interleavedIn[2 * k];
                inBuf[1][k] = interleavedIn[2 * k + 1];
            } else {
                inBuf[0][k] = 0.5f * (interleavedIn[2 * k] + interleavedIn[2 * k + 1]);
            }
        }
        fx.processReplacing(inPtr.data(), outPtr.data(), n);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < outChannels; ++c)
                interleavedOut[static_cast<std::size_t>(k) * outChannels + c] = outBuf[c][k];
        if (!output.write(interleavedOut.data(), got, error)) {
            progress.finish();
            return fail(error);
        }
        done += got;
        progress.update(done);
    }
    plugin.suspend();
    progress.finish();
    const std::string name = fx.effectName();
    if (Source::known(source.claimed) && done < source.claimed)
        warn("'" + options.input + "' is shorter than its header says: " + std::to_string(source.claimed) +
             " frames expected, " + std::to_string(done) + " read");

    if (!output.commit(error))
        return fail(error);
    std::printf("Wrote %s: %lld frames, %d channel%s, %ld Hz, through %s\n", options.output.c_str(),
                static_cast<long long>(done), outChannels, outChannels == 1 ? "" : "s", source.rate,
                name.empty() ? options.plugin.c_str() : ("'" + name + "'").c_str());
    return 0;
}
