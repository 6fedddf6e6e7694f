/*
 * Parses the render command's options and carries out the render. The order of steps matters: the
 * unit is opened, given its state, preset and parameters, then configured for the input's rate and
 * channels and initialized, before audio flows. The session hands over interleaved slices, which
 * are split into a buffer per channel for the unit and joined again afterwards. The state is saved
 * after the last slice. Each step that fails ends the command with a nonzero status.
 */
#include "host/au/UnitRender.h"

#include "host/CommandLine.h"
#include "host/RenderSession.h"
#include "host/au/HostedAudioUnit.h"
#include "host/au/PropertyListFile.h"
#include "host/au/UnitPreset.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::string status(OSStatus s)
{
    return HostedAudioUnit::statusText(s);
}

// %g keeps messages short: 0.5 is shown as 0.5, where std::to_string would give 0.500000.
std::string shortNumber(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// Each --set within the range the unit gives the parameter.
bool applySets(HostedAudioUnit& unit, const UnitRenderOptions& options, std::string& error)
{
    const std::vector<AudioUnitParameterID> ids = unit.parameterList();
    for (const auto& set : options.sets) {
        // The sign is tested before the cast, which would turn -1 into the valid-looking ID
        // 4294967295.
        if (set.first < 0 ||
            std::find(ids.begin(), ids.end(), static_cast<AudioUnitParameterID>(set.first)) == ids.end()) {
            error = "the unit has no parameter " + std::to_string(set.first);
            return false;
        }
        const AudioUnitParameterID id = static_cast<AudioUnitParameterID>(set.first);
        HostedAudioUnit::ParameterInfo p;
        // Written as a negated "inside the range", so that NaN, which fails both comparisons, is
        // refused too. When the unit gives no information the range is not checked, and the unit's
        // own answer to setParameter decides.
        if (unit.parameterInfo(id, p) == noErr && !(set.second >= p.minValue && set.second <= p.maxValue)) {
            error = "--set " + std::to_string(set.first) + "=" + shortNumber(set.second) + ": parameter " +
                    std::to_string(set.first) + " takes values from " + shortNumber(p.minValue) + " to " +
                    shortNumber(p.maxValue);
            return false;
        }
        const OSStatus s = unit.setParameter(id, set.second);
        if (s != noErr) {
            error = "the unit refused parameter " + std::to_string(set.first) + ": " + status(s);
            return false;
        }
    }
    return true;
}

}  // namespace

bool parseUnitRenderOptions(int argc, char** argv, int first, UnitRenderOptions& options, std::string& error)
{
    // Stores one option in options. The listed names are tested in turn, which leaves --rate for
    // the last return; a name added to the list below needs its own branch before that.
    const auto take = [&options](const std::string& name, const std::string& value, std::string& error) {
        if (name == "--preset")
            return takeNumberOrNameOption(name, value, options.preset, error);
        if (name == "--set") {
            std::pair<long, float> set;
            if (!parseSetValue(value, "id", set, error))
                return false;
            options.sets.push_back(set);
            return true;
        }
        if (name == "--save-state" || name == "--restore-state") {
            // An empty name is refused because unitRender takes an empty path to mean that the
            // option was not given.
            if (value.empty()) {
                error = name + " needs a file name";
                return false;
            }
            (name == "--save-state" ? options.saveState : options.restoreState) = value;
            return true;
        }
        if (name == "--block")
            return parseBlockValue(value, options.block, error);
        return parseRateValue(value, options.rate, error);
    };
    std::vector<std::string> positional;
    // The positional arguments are collected first, and just when that succeeds are they divided
    // into bundle, input and output.
    return parseArguments(argc, argv, first,
                          {"--preset", "--set", "--save-state", "--restore-state", "--block", "--rate"}, take,
                          positional, error) &&
           renderFiles(positional, "BUNDLE", options.bundle, options.input, options.output, error);
}

int unitRender(const UnitRenderOptions& options)
{
    RenderSession session;
    if (const int status = session.open(options.input, options.rate, options.output))
        return status;
    const Source& source = session.source();

    std::string error;
    AudioUnitBundle bundle;
    HostedAudioUnit unit;
    if (!unit.open(options.bundle, bundle, error))
        return fail(error);
    if (!options.restoreState.empty()) {
        CFPropertyListRef state = PropertyListFile::read(options.restoreState, error);
        if (!state)
            return fail(error);
        const OSStatus s = unit.restoreState(state);
        // Released before the result is looked at, so that the refused state is not leaked either.
        CFRelease(state);
        if (s != noErr)
            return fail("the unit refused the state in '" + options.restoreState + "': " + status(s));
    }
    // Comes after the restored state and before --set, so that single values given by --set are
    // not replaced by the preset.
    if (!options.preset.empty() && !applyPreset(unit, options.preset, error))
        return fail(error);
    if (!applySets(unit, options, error))
        return fail(error);

    const UInt32 channels = static_cast<UInt32>(source.channels);
    const UInt32 block = static_cast<UInt32>(options.block);
    // Format and largest slice must be settled before initialize, as an Audio Unit does not take
    // such changes once initialized.
    OSStatus s = unit.configure(static_cast<Float64>(source.rate), channels, block);
    if (s == noErr)
        s = unit.initialize();
    if (s != noErr)
        return fail("the unit cannot render " + std::to_string(channels) + " channel" + (channels == 1 ? "" : "s") +
                    " at " + std::to_string(source.rate) + " Hz: " + status(s));
    // The unit's output has as many channels as its input.
    if (const int started = session.start(source.channels))
        return started;

    // One buffer of block samples per channel; out is copied from in to get the same shape.
    std::vector<std::vector<float>> in(channels, std::vector<float>(block)), out(in);
    std::vector<const float*> ins(channels);
    std::vector<float*> outs(channels);
    // These pointers stay valid for the whole run because the buffers are not resized after this.
    for (UInt32 c = 0; c < channels; ++c) {
        ins[c] = in[c].data();
        outs[c] = out[c].data();
    }
    // Runs once per slice. frames must not exceed block, the length of the channel buffers; a
    // shorter slice uses just their first part.
    const int rendered = session.run(static_cast<int>(block), [&](const float* interleavedIn, float* interleavedOut,
                                                                  int frames, std::string& why) {
        const UInt32 n = static_cast<UInt32>(frames);
        // Splits the interleaved samples: with 2 channels, frame 3 of channel 1 is sample 3 * 2 +
        // 1 = 7 and goes to in[1][3]. The loop after process does the reverse.
        for (UInt32 k = 0; k < n; ++k)
            for (UInt32 c = 0; c < channels; ++c)
                in[c][k] = interleavedIn[static_cast<std::size_t>(k) * channels + c];
        const OSStatus result = unit.process(ins.data(), outs.data(), n);
        if (result != noErr) {
            why = "the unit failed to render: " + status(result);
            return false;
        }
        for (UInt32 k = 0; k < n; ++k)
            for (UInt32 c = 0; c < channels; ++c)
                interleavedOut[static_cast<std::size_t>(k) * channels + c] = out[c][k];
        return true;
    });
    if (rendered)
        return rendered;
    if (const int finished = session.finish())
        return finished;
    // The state is taken after rendering and after the output is finished, so a failure here gives
    // an error status although the render itself succeeded.
    if (!options.saveState.empty()) {
        CFPropertyListRef state = nullptr;
        s = unit.saveState(state);
        if (s != noErr)
            return fail("the unit gave no state: " + status(s));
        const bool saved = PropertyListFile::writeXml(options.saveState, state, error);
        // saveState handed over a reference, which is released whether or not the file was
        // written.
        CFRelease(state);
        if (!saved)
            return fail(error);
    }
    std::printf("Wrote %s: %lld frames, %u channel%s, %ld Hz, through \"%s\"\n", options.output.c_str(),
                static_cast<long long>(session.done()), channels, channels == 1 ? "" : "s", source.rate,
                bundle.name().c_str());
    return 0;
}
