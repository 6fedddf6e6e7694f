// lowtide-host: lists a VST 2.4 plug-in and renders audio files through it.

#include "host/BassLine.h"
#include "host/VstPlugin.h"

#include <sndfile.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: lowtide-host info PLUGIN\n"
    "       lowtide-host render PLUGIN [IN] OUT [--program N|NAME] [--set INDEX=VALUE ...]\n"
    "                                        [--block N] [--rate HZ]\n"
    "  Without IN, renders a built-in bass line. OUT's type follows its extension:\n"
    "  .wav, .aif/.aiff, .flac, .ogg or .au.\n";

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int)
{
    interrupted = 1;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "lowtide-host: %s\n", message.c_str());
    return 1;
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "lowtide-host: %s (see lowtide-host --help)\n", message.c_str());
    return 2;
}

bool parseInt(const std::string& text, long& out)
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

std::string fourChars(VstInt32 id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((static_cast<std::uint32_t>(id) >> shift) & 0xff);
        if (c < 0x20 || c > 0x7e)
            return "";
        s += c;
    }
    return s;
}

std::string flagNames(VstInt32 flags)
{
    struct Flag {
        VstInt32 bit;
        const char* name;
    };
    const Flag known[] = {
        {effFlagsHasEditor, "has-editor"},       {effFlagsCanMono, "can-mono"},
        {effFlagsCanReplacing, "can-replacing"}, {effFlagsProgramChunks, "program-chunks"},
        {effFlagsIsSynth, "synth"},              {effFlagsNoSoundInStop, "no-sound-in-stop"},
        {effFlagsCanDoubleReplacing, "can-double-replacing"},
    };
    std::string out;
    for (const Flag& f : known)
        if (flags & f.bit)
            out += (out.empty() ? "" : ", ") + std::string(f.name);
    return out;
}

const char* categoryName(int category)
{
    static const char* const names[] = {"unknown",  "effect",     "synth",     "analysis",
                                        "mastering", "spacializer", "room effect", "surround",
                                        "restoration", "offline process", "shell", "generator"};
    return category >= 0 && category < 12 ? names[category] : "other";
}

int info(const std::string& path)
{
    VstPlugin plugin;
    std::string error;
    if (!plugin.load(path, 44100.0f, 512, error))
        return fail(error);
    VstClient& fx = plugin.client();
    AEffect* e = plugin.effect();
    const std::string id = fourChars(e->uniqueID);
    std::printf("Plug-in: %s\n", path.c_str());
    std::printf("Effect name: %s\n", fx.effectName().c_str());
    std::printf("Vendor: %s\n", fx.vendorString().c_str());
    std::printf("Product: %s\n", fx.productString().c_str());
    std::printf("Vendor version: %d\n", fx.vendorVersion());
    std::printf("Unique id: %s%s%s(%d)\n", id.empty() ? "" : "'", id.c_str(), id.empty() ? "" : "' ",
                e->uniqueID);
    std::printf("Version: %d\n", e->version);
    std::printf("VST version: %d\n", fx.vstVersion());
    std::printf("Inputs: %d\n", e->numInputs);
    std::printf("Outputs: %d\n", e->numOutputs);
    std::printf("Flags: %d (%s)\n", e->flags, flagNames(e->flags).c_str());
    const int category = fx.category();
    std::printf("Category: %d (%s)\n", category, categoryName(category));
    std::printf("Parameters: %d\n", e->numParams);
    for (int i = 0; i < e->numParams; ++i)
        std::printf("  %3d  %-18s %-9s %-10s %.6g\n", i, ('"' + fx.parameterName(i) + '"').c_str(),
                    fx.parameterLabel(i).c_str(), fx.parameterDisplay(i).c_str(),
                    static_cast<double>(fx.getParameter(i)));
    std::printf("Programs: %d\n", e->numPrograms);
    for (int i = 0; i < e->numPrograms; ++i)
        std::printf("  %3d  \"%s\"\n", i, fx.programName(i).c_str());
    return 0;
}

struct RenderOptions {
    std::string plugin;
    std::string input;  // empty: the built-in bass line
    std::string output;
    std::string program;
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
    if (ext == "wav")
        format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    else if (ext == "aif" || ext == "aiff")
        format = SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    else if (ext == "flac")
        format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    else if (ext == "ogg")
        format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    else if (ext == "au")
        format = SF_FORMAT_AU | SF_FORMAT_FLOAT;
    else
        return false;
    return true;
}

// The input, a block at a time: a file through libsndfile or the built-in line.
class Source {
public:
    ~Source()
    {
        if (file)
            sf_close(file);
    }
    bool open(const RenderOptions& options, std::string& error)
    {
        if (options.input.empty()) {
            rate = options.rate ? options.rate : 44100;
            builtIn = BassLine::render(static_cast<double>(rate));
            channels = 1;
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
            error = "'" + options.input + "' has " + std::to_string(info.channels) +
                    " channels; only mono and stereo input is supported";
            return false;
        }
        if (options.rate && options.rate != info.samplerate) {
            error = "--rate " + std::to_string(options.rate) + " differs from the rate of '" + options.input +
                    "' (" + std::to_string(info.samplerate) + " Hz); this host does not resample";
            return false;
        }
        channels = info.channels;
        rate = info.samplerate;
        frames = info.frames;
        return true;
    }
    // Interleaved frames into buffer; returns how many were read, -1 on error.
    sf_count_t read(float* buffer, sf_count_t count)
    {
        if (file) {
            sf_count_t got = sf_readf_float(file, buffer, count);
            return sf_error(file) == SF_ERR_NO_ERROR ? got : -1;
        }
        sf_count_t got = std::min<sf_count_t>(count, frames - position);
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

class Progress {
public:
    Progress(sf_count_t total, long rate) : total(total), shown(isatty(2) && total > 5 * rate) {}
    void update(sf_count_t done)
    {
        if (!shown || total <= 0)
            return;
        const int percent = static_cast<int>(100 * done / total);
        if (percent == last)
            return;
        last = percent;
        const int width = 40, filled = percent * width / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                     std::string(width - filled, '.').c_str(), percent);
        std::fflush(stderr);
    }
    void finish()
    {
        if (shown && last >= 0)
            std::fprintf(stderr, "\n");
    }

private:
    sf_count_t total;
    bool shown;
    int last = -1;
};

bool applyProgram(VstClient& plugin, const std::string& program, std::string& error)
{
    const int count = plugin.effect()->numPrograms;
    long number = 0;
    if (parseInt(program, number)) {
        if (number < 0 || number >= count) {
            error = "program " + program + " is out of range (the plug-in has " + std::to_string(count) +
                    " programs)";
            return false;
        }
        plugin.setProgram(static_cast<int>(number));
        return true;
    }
    for (int i = 0; i < count; ++i) {
        if (plugin.programName(i) == program) {
            plugin.setProgram(i);
            return true;
        }
    }
    error = "unknown program '" + program + "'";
    return false;
}

// The temporary output next to OUT: removed unless renamed onto OUT at the end.
class PendingOutput {
public:
    ~PendingOutput()
    {
        if (file)
            sf_close(file);
        if (!path.empty())
            unlink(path.c_str());
    }
    bool open(const std::string& out, int format, int channels, long rate, std::string& error)
    {
        const std::size_t slash = out.rfind('/');
        const std::string dir = slash == std::string::npos ? "" : out.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? out : out.substr(slash + 1);
        std::string pattern = dir + "." + base + ".partial-XXXXXX";
        int fd = mkstemp(&pattern[0]);
        if (fd < 0) {
            error = "cannot write next to '" + out + "': " + std::strerror(errno);
            return false;
        }
        path = pattern;
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = channels;
        info.format = format;
        if (!sf_format_check(&info)) {
            close(fd);
            error = "cannot write '" + out + "' with " + std::to_string(channels) + " channels at " +
                    std::to_string(rate) + " Hz";
            return false;
        }
        file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
        if (!file) {
            error = "cannot write '" + out + "': " + sf_strerror(nullptr);
            return false;
        }
        // An amp's output may go beyond full scale; integer formats clip it
        // rather than fail the write.
        sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return true;
    }
    bool write(const float* frames, sf_count_t count)
    {
        return sf_writef_float(file, frames, count) == count;
    }
    bool commit(const std::string& out, std::string& error)
    {
        const int closed = sf_close(file);
        file = nullptr;
        if (closed != 0) {
            error = "cannot finish writing '" + out + "'";
            return false;
        }
        if (std::rename(path.c_str(), out.c_str()) != 0) {
            error = "cannot rename the finished output onto '" + out + "': " + std::strerror(errno);
            return false;
        }
        path.clear();
        return true;
    }

private:
    SNDFILE* file = nullptr;
    std::string path;
};

int render(const RenderOptions& options)
{
    int format = 0;
    if (!outputFormat(options.output, format))
        return usage("cannot tell the output type from '" + options.output +
                     "' (use .wav, .aif, .aiff, .flac, .ogg or .au)");
    std::string error;
    Source source;
    if (!source.open(options, error))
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

    if (!options.program.empty() && !applyProgram(fx, options.program, error))
        return fail(error);
    for (const auto& set : options.sets) {
        if (set.first < 0 || set.first >= e->numParams)
            return fail("parameter " + std::to_string(set.first) + " is out of range (the plug-in has " +
                        std::to_string(e->numParams) + " parameters)");
        fx.setParameter(static_cast<int>(set.first), set.second);
    }

    const int outChannels = e->numOutputs >= 2 ? 2 : 1;
    PendingOutput output;
    if (!output.open(options.output, format, outChannels, source.rate, error))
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

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    Progress progress(source.frames, source.rate);
    sf_count_t done = 0;
    plugin.resume();
    for (;;) {
        if (interrupted) {
            progress.finish();
            return fail("interrupted; '" + options.output + "' was not written");
        }
        const sf_count_t got = source.read(interleavedIn.data(), block);
        if (got < 0) {
            progress.finish();
            return fail("error reading '" + options.input + "'");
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
        if (!output.write(interleavedOut.data(), got)) {
            progress.finish();
            return fail("error writing '" + options.output + "'");
        }
        done += got;
        progress.update(done);
    }
    plugin.suspend();
    progress.finish();
    const std::string name = fx.effectName();

    if (!output.commit(options.output, error))
        return fail(error);
    std::printf("Wrote %s: %lld frames, %d channel%s, %ld Hz, through %s\n", options.output.c_str(),
                static_cast<long long>(done), outChannels, outChannels == 1 ? "" : "s", source.rate,
                name.empty() ? options.plugin.c_str() : ("'" + name + "'").c_str());
    return 0;
}

int parseRender(int argc, char** argv)
{
    RenderOptions options;
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const bool isOption = arg.size() > 2 && arg.compare(0, 2, "--") == 0;
        if (isOption) {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(0, std::min(eq, arg.size()));
            if (name != "--program" && name != "--set" && name != "--block" && name != "--rate")
                return usage("unknown option " + name);
            if (eq != std::string::npos && arg.compare(0, 6, "--set=") != 0) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            } else if (arg.compare(0, 6, "--set=") == 0) {
                value = arg.substr(6);
                arg = "--set";
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                return usage(arg + " needs a value");
            }
        }
        if (!isOption) {
            positional.push_back(arg);
        } else if (arg == "--program") {
            if (value.empty())
                return usage("--program needs a number or a name");
            options.program = value;
        } else if (arg == "--set") {
            const std::size_t eq = value.find('=');
            long index = 0;
            float v = 0;
            if (eq == std::string::npos || !parseInt(value.substr(0, eq), index))
                return usage("--set expects INDEX=VALUE with an integer index, not '" + value + "'");
            if (!parseFloat(value.substr(eq + 1), v))
                return usage("--set " + value + ": the value is not a number");
            if (v < 0.0f || v > 1.0f)
                return usage("--set " + value + ": the value must be between 0 and 1");
            options.sets.emplace_back(index, v);
        } else if (arg == "--block") {
            if (!parseInt(value, options.block) || options.block < 1 || options.block > 65536)
                return usage("--block expects a whole number of frames from 1 to 65536, not '" + value + "'");
        } else if (arg == "--rate") {
            if (!parseInt(value, options.rate) || options.rate < 1000 || options.rate > 768000)
                return usage("--rate expects a sample rate in Hz from 1000 to 768000, not '" + value + "'");
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (positional.size() == 2) {
        options.plugin = positional[0];
        options.output = positional[1];
    } else if (positional.size() == 3) {
        options.plugin = positional[0];
        options.input = positional[1];
        options.output = positional[2];
    } else {
        return usage("render needs PLUGIN, an optional IN and OUT");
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
            return usage("info needs exactly one PLUGIN");
        return info(argv[2]);
    }
    if (command == "render")
        return parseRender(argc, argv);
    return usage("unknown command '" + command + "'");
}
