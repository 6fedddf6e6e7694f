// lowtide-auhost: lists an Audio Unit bundle and renders audio files through it.

#include "host/BassLine.h"
#include "host/au/AudioUnitBundle.h"
#include "host/au/HostedAudioUnit.h"
#include "host/au/PropertyListFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kUsage =
    "usage: lowtide-auhost info BUNDLE\n"
    "       lowtide-auhost render BUNDLE [IN] OUT [--preset N|NAME] [--set ID=VALUE ...]\n"
    "                                    [--restore-state FILE.aupreset] [--save-state FILE.aupreset]\n"
    "                                    [--block N] [--rate HZ]\n"
    "  BUNDLE is an Audio Unit bundle directory (LowtideAU.component). Without IN,\n"
    "  renders a built-in bass line. OUT's type follows its extension: .wav,\n"
    "  .aif/.aiff, .flac, .ogg or .au. --restore-state applies a saved state before\n"
    "  --preset and --set; --save-state writes the state the render used.\n";

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "lowtide-auhost: %s\n", message.c_str());
    return 1;
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "lowtide-auhost: %s (see lowtide-auhost --help)\n", message.c_str());
    return 2;
}

std::string status(OSStatus s)
{
    return "status " + std::to_string(s);
}

bool parseLong(const std::string& text, long& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

bool parseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    return errno == 0 && end && *end == 0 && std::isfinite(out);
}

// The bundle loaded and one instance of its component open.
bool openUnit(const std::string& path, AudioUnitBundle& bundle, HostedAudioUnit& unit, std::string& error)
{
    if (!bundle.load(path, error))
        return false;
    const OSStatus s = unit.open(bundle.component());
    if (s != noErr) {
        error = "cannot open the component of '" + path + "': " + status(s);
        return false;
    }
    return true;
}

std::string flagNames(AudioUnitParameterOptions flags)
{
    struct Flag {
        AudioUnitParameterOptions bit;
        const char* name;
    };
    const Flag known[] = {
        {kAudioUnitParameterFlag_IsWritable, "writable"},
        {kAudioUnitParameterFlag_IsReadable, "readable"},
        {kAudioUnitParameterFlag_IsElementMeta, "element-meta"},
        {kAudioUnitParameterFlag_IsGlobalMeta, "global-meta"},
        {kAudioUnitParameterFlag_HasCFNameString, "cf-name"},
        {kAudioUnitParameterFlag_ValuesHaveStrings, "value-strings"},
    };
    std::string out;
    for (const Flag& f : known)
        if (flags & f.bit)
            out += (out.empty() ? "" : ", ") + std::string(f.name);
    return out;
}

int info(const std::string& path)
{
    AudioUnitBundle bundle;
    HostedAudioUnit unit;
    std::string error;
    if (!openUnit(path, bundle, unit, error))
        return fail(error);
    const AudioComponentDescription& d = bundle.description();
    std::printf("Bundle: %s\n", path.c_str());
    std::printf("Component: '%s' '%s' '%s' \"%s\"\n", AudioUnitBundle::fourChars(d.componentType).c_str(),
                AudioUnitBundle::fourChars(d.componentSubType).c_str(),
                AudioUnitBundle::fourChars(d.componentManufacturer).c_str(), bundle.name().c_str());
    std::printf("Entry: %s in %s\n", bundle.entryPoint().c_str(), bundle.libraryPath().c_str());
    std::printf("Version: %lld (the unit answers %d)\n", static_cast<long long>(bundle.version()),
                GetComponentVersion(unit.unit()));
    std::string configurations;
    for (const AUChannelInfo& c : unit.channelConfigurations())
        configurations += (configurations.empty() ? "" : ", ") + std::to_string(c.inChannels) + "-in/"
                          + std::to_string(c.outChannels) + "-out";
    std::printf("Channel configurations: %s\n", configurations.empty() ? "any equal counts" : configurations.c_str());
    const std::vector<AudioUnitParameterID> ids = unit.parameterList();
    std::printf("Parameters: %zu\n", ids.size());
    for (AudioUnitParameterID id : ids) {
        HostedAudioUnit::ParameterInfo p;
        AudioUnitParameterValue value = 0;
        if (unit.parameterInfo(id, p) != noErr || unit.getParameter(id, value) != noErr) {
            std::printf("  %3u  (no information)\n", id);
            continue;
        }
        std::printf("  %3u  %-18s %-8.6g range %g..%g, default %g, flags 0x%08X (%s)\n", id,
                    ('"' + p.name + '"').c_str(), static_cast<double>(value), static_cast<double>(p.minValue),
                    static_cast<double>(p.maxValue), static_cast<double>(p.defaultValue), p.flags,
                    flagNames(p.flags).c_str());
    }
    const std::vector<HostedAudioUnit::Preset> presets = unit.factoryPresets();
    std::printf("Factory presets: %zu\n", presets.size());
    for (const HostedAudioUnit::Preset& p : presets)
        std::printf("  %3d  \"%s\"\n", p.number, p.name.c_str());
    const HostedAudioUnit::Preset present = unit.presentPreset();
    std::printf("Present preset: %d \"%s\"\n", present.number, present.name.c_str());
    std::string viewBundle, viewClass;
    if (unit.cocoaView(viewBundle, viewClass) == noErr)
        std::printf("Cocoa view: %s in %s\n", viewClass.c_str(), viewBundle.c_str());
    return 0;
}

struct RenderOptions {
    std::string bundle;
    std::string input;  // empty: the built-in bass line
    std::string output;
    std::string preset;
    std::string saveState;
    std::string restoreState;
    std::vector<std::pair<long, float>> sets;
    long block = 512;
    long rate = 0;  // 0: the input's rate, or 44100 for the built-in input
};

bool outputFormat(const std::string& path, int& format)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::pair<const char*, int> formats[] = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},   {"aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},  {"au", SF_FORMAT_AU | SF_FORMAT_FLOAT},
    };
    for (const auto& f : formats) {
        if (ext == f.first) {
            format = f.second;
            return true;
        }
    }
    return false;
}

// The input, a block at a time: a file through libsndfile or the built-in line.
class InputStream {
public:
    ~InputStream()
    {
        if (file)
            sf_close(file);
    }
    bool open(const RenderOptions& options, std::string& error)
    {
        if (options.input.empty()) {
            rate = options.rate ? options.rate : 44100;
            builtIn = BassLine::render(static_cast<double>(rate));
            frames = static_cast<sf_count_t>(builtIn.size());
            return true;
        }
        SF_INFO info{};
        file = sf_open(options.input.c_str(), SFM_READ, &info);
        if (!file) {
            error = "cannot read audio file '" + options.input + "': " + sf_strerror(nullptr);
            return false;
        }
        if (info.channels != 1 && info.channels != 2) {
            error = "'" + options.input + "' has " + std::to_string(info.channels)
                    + " channels; only mono and stereo input is supported";
            return false;
        }
        if (options.rate && options.rate != info.samplerate) {
            error = "--rate " + std::to_string(options.rate) + " differs from the rate of '" + options.input + "' ("
                    + std::to_string(info.samplerate) + " Hz); this host does not resample";
            return false;
        }
        channels = info.channels;
        rate = info.samplerate;
        frames = info.frames;
        return true;
    }
    // Interleaved frames into buffer; how many were read, -1 on error.
    sf_count_t read(float* buffer, sf_count_t count)
    {
        if (file) {
            const sf_count_t got = sf_readf_float(file, buffer, count);
            return sf_error(file) == SF_ERR_NO_ERROR ? got : -1;
        }
        const sf_count_t got = std::min<sf_count_t>(count, frames - position);
        std::memcpy(buffer, builtIn.data() + position, static_cast<std::size_t>(got) * sizeof(float));
        position += got;
        return got;
    }

    int channels = 1;
    long rate = 44100;
    sf_count_t frames = 0;

private:
    SNDFILE* file = nullptr;
    std::vector<float> builtIn;
    sf_count_t position = 0;
};

// The output, written next to OUT and renamed onto it once complete.
class OutputStream {
public:
    ~OutputStream()
    {
        if (file)
            sf_close(file);
        if (!partial.empty())
            unlink(partial.c_str());
    }
    bool open(const std::string& out, int format, int channels, long rate, std::string& error)
    {
        const std::size_t slash = out.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
        std::string pattern = dir + "." + base + ".partial-XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0) {
            error = "cannot write next to '" + out + "': " + std::strerror(errno);
            return false;
        }
        partial = pattern;
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = channels;
        info.format = format;
        file = sf_format_check(&info) ? sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE) : nullptr;
        if (!file) {
            close(fd);
            error = "cannot write '" + out + "' with " + std::to_string(channels) + " channels at "
                    + std::to_string(rate) + " Hz";
            return false;
        }
        // An amp's output may go beyond full scale; integer formats clip it.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }
    bool write(const float* frames, sf_count_t count) { return sf_writef_float(file, frames, count) == count; }
    bool commit(const std::string& out, std::string& error)
    {
        const int closed = sf_close(file);
        file = nullptr;
        if (closed != 0 || std::rename(partial.c_str(), out.c_str()) != 0) {
            error = "cannot finish writing '" + out + "'";
            return false;
        }
        partial.clear();
        return true;
    }

private:
    SNDFILE* file = nullptr;
    std::string partial;
};

bool applyPreset(HostedAudioUnit& unit, const std::string& preset, std::string& error)
{
    const std::vector<HostedAudioUnit::Preset> presets = unit.factoryPresets();
    long number = -1;
    if (!parseLong(preset, number)) {
        number = -1;
        for (const HostedAudioUnit::Preset& p : presets)
            if (p.name == preset)
                number = p.number;
        if (number < 0) {
            error = "unknown preset '" + preset + "'";
            return false;
        }
    }
    const bool known = std::any_of(presets.begin(), presets.end(),
                                   [number](const HostedAudioUnit::Preset& p) { return p.number == number; });
    if (!known) {
        error = "preset " + preset + " is not one of the unit's " + std::to_string(presets.size()) + " factory presets";
        return false;
    }
    const OSStatus s = unit.setPresentPreset(static_cast<SInt32>(number));
    if (s != noErr) {
        error = "the unit refused preset " + preset + ": " + status(s);
        return false;
    }
    return true;
}

std::string shortNumber(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

bool applySets(HostedAudioUnit& unit, const RenderOptions& options, std::string& error)
{
    const std::vector<AudioUnitParameterID> ids = unit.parameterList();
    for (const auto& set : options.sets) {
        if (set.first < 0 || std::find(ids.begin(), ids.end(), static_cast<AudioUnitParameterID>(set.first)) == ids.end()) {
            error = "the unit has no parameter " + std::to_string(set.first);
            return false;
        }
        const AudioUnitParameterID id = static_cast<AudioUnitParameterID>(set.first);
        HostedAudioUnit::ParameterInfo p;
        if (unit.parameterInfo(id, p) == noErr && (set.second < p.minValue || set.second > p.maxValue)) {
            error = "--set " + std::to_string(set.first) + "=" + shortNumber(set.second) + ": parameter "
                    + std::to_string(set.first) + " takes values from " + shortNumber(p.minValue) + " to "
                    + shortNumber(p.maxValue);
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

int render(const RenderOptions& options)
{
    int format = 0;
    if (!outputFormat(options.output, format))
        return usage("cannot tell the output type from '" + options.output
                     + "' (use .wav, .aif, .aiff, .flac, .ogg or .au)");
    std::string error;
    InputStream source;
    if (!source.open(options, error))
        return fail(error);

    AudioUnitBundle bundle;
    HostedAudioUnit unit;
    if (!openUnit(options.bundle, bundle, unit, error))
        return fail(error);
    if (!options.restoreState.empty()) {
        CFPropertyListRef state = PropertyListFile::read(options.restoreState, error);
        if (!state)
            return fail(error);
        const OSStatus s = unit.restoreState(state);
        CFRelease(state);
        if (s != noErr)
            return fail("the unit refused the state in '" + options.restoreState + "': " + status(s));
    }
    if (!options.preset.empty() && !applyPreset(unit, options.preset, error))
        return fail(error);
    if (!applySets(unit, options, error))
        return fail(error);

    const UInt32 channels = static_cast<UInt32>(source.channels);
    const UInt32 block = static_cast<UInt32>(options.block);
    OSStatus s = unit.configure(static_cast<Float64>(source.rate), channels, block);
    if (s == noErr)
        s = unit.initialize();
    if (s != noErr)
        return fail("the unit cannot render " + std::to_string(channels) + " channel" + (channels == 1 ? "" : "s")
                    + " at " + std::to_string(source.rate) + " Hz: " + status(s));
    OutputStream output;
    if (!output.open(options.output, format, source.channels, source.rate, error))
        return fail(error);
    std::vector<std::vector<float>> in(channels, std::vector<float>(block)), out(in);
    std::vector<const float*> ins(channels);
    std::vector<float*> outs(channels);
    for (UInt32 c = 0; c < channels; ++c) {
        ins[c] = in[c].data();
        outs[c] = out[c].data();
    }
    std::vector<float> interleaved(static_cast<std::size_t>(block) * channels);
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    sf_count_t done = 0;
    for (;;) {
        if (interrupted)
            return fail("interrupted; '" + options.output + "' was not written");
        const sf_count_t got = source.read(interleaved.data(), block);
        if (got < 0)
            return fail("error reading '" + options.input + "'");
        if (got == 0)
            break;
        const UInt32 n = static_cast<UInt32>(got);
        for (UInt32 k = 0; k < n; ++k)
            for (UInt32 c = 0; c < channels; ++c)
                in[c][k] = interleaved[static_cast<std::size_t>(k) * channels + c];
        s = unit.process(ins.data(), outs.data(), n);
        if (s != noErr)
            return fail("the unit failed to render: " + status(s));
        for (UInt32 k = 0; k < n; ++k)
            for (UInt32 c = 0; c < channels; ++c)
                interleaved[static_cast<std::size_t>(k) * channels + c] = out[c][k];
        if (!output.write(interleaved.data(), got))
            return fail("error writing '" + options.output + "'");
        done += got;
    }
    if (!output.commit(options.output, error))
        return fail(error);
    if (!options.saveState.empty()) {
        CFPropertyListRef state = nullptr;
        s = unit.saveState(state);
        if (s != noErr)
            return fail("the unit gave no state: " + status(s));
        const bool saved = PropertyListFile::writeXml(options.saveState, state, error);
        CFRelease(state);
        if (!saved)
            return fail(error);
    }
    std::printf("Wrote %s: %lld frames, %u channel%s, %ld Hz, through \"%s\"\n", options.output.c_str(),
                static_cast<long long>(done), channels, channels == 1 ? "" : "s", source.rate, bundle.name().c_str());
    return 0;
}

int parseRender(int argc, char** argv)
{
    RenderOptions options;
    std::vector<std::string> positional;
    const std::string valued[] = {"--preset", "--set", "--save-state", "--restore-state", "--block", "--rate"};
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        std::string value;
        const std::size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued))
            return usage("unknown option " + name);
        if (eq != std::string::npos)
            value = arg.substr(eq + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        else
            return usage(name + " needs a value");
        if (name == "--preset") {
            if (value.empty())
                return usage("--preset needs a number or a name");
            options.preset = value;
        } else if (name == "--set") {
            const std::size_t at = value.find('=');
            long id = 0;
            float v = 0;
            if (at == std::string::npos || !parseLong(value.substr(0, at), id))
                return usage("--set expects ID=VALUE with an integer id, not '" + value + "'");
            if (!parseFloat(value.substr(at + 1), v))
                return usage("--set " + value + ": the value is not a number");
            options.sets.emplace_back(id, v);
        } else if (name == "--save-state" || name == "--restore-state") {
            if (value.empty())
                return usage(name + " needs a file name");
            (name == "--save-state" ? options.saveState : options.restoreState) = value;
        } else if (name == "--block") {
            if (!parseLong(value, options.block) || options.block < 1 || options.block > 65536)
                return usage("--block expects a whole number of frames from 1 to 65536, not '" + value + "'");
        } else if (!parseLong(value, options.rate) || options.rate < 1000 || options.rate > 768000) {
            return usage("--rate expects a sample rate in Hz from 1000 to 768000, not '" + value + "'");
        }
    }
    if (positional.size() == 2) {
        options.bundle = positional[0];
        options.output = positional[1];
    } else if (positional.size() == 3) {
        options.bundle = positional[0];
        options.input = positional[1];
        options.output = positional[2];
    } else {
        return usage("render needs BUNDLE, an optional IN and OUT");
    }
    return render(options);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage("no command given");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        std::printf("%s", kUsage);
        return 0;
    }
    if (command == "info") {
        if (argc != 3)
            return usage("info needs exactly one BUNDLE");
        return info(argv[2]);
    }
    if (command == "render")
        return parseRender(argc, argv);
    return usage("unknown command '" + command + "'");
}
