#include "host/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* const kUsage =
    "usage: lowtide-host info PLUGIN\n"
    "       lowtide-host render PLUGIN [IN] OUT [--program N|NAME] [--set INDEX=VALUE ...]\n"
    "                                        [--block N] [--rate HZ]\n"
    "       lowtide-host edit PLUGIN [--program N|NAME] [--screenshot FILE.png [--after MS]]\n"
    "  Without IN, renders a built-in bass line. OUT's type follows its extension:\n"
    "  .wav, .aif/.aiff, .flac, .ogg or .au.\n"
    "  edit opens the plug-in's editor in a window of the X display and prints what\n"
    "  the plug-in reports (automation, begin and end of edits) until the window is\n"
    "  closed; with --screenshot it writes the window's content to FILE.png after MS\n"
    "  milliseconds (1000 unless given) and ends.\n";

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
    out = std::strtof(text.c_str(), &end);
    if (!end || *end != 0 || std::isnan(out))
        return false;
    // A magnitude beyond the floats is infinite and one below them 0 (or a
    // subnormal): both still numbers, which the caller's range then judges.
    if (out == 0.0f)
        out = 0.0f;
    return true;
}

namespace {

bool isOption(const std::string& arg)
{
    return arg.size() > 2 && arg.compare(0, 2, "--") == 0;
}

// The option at argv[i]: its name up to the first '=' and the value after
// it, or the next argument as the value (i then moves on to it).
bool optionValue(int argc, char** argv, int& i, std::string& name, std::string& value, std::string& error)
{
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    name = arg.substr(0, eq);
    if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        return true;
    }
    if (i + 1 < argc) {
        value = argv[++i];
        return true;
    }
    error = name + " needs a value";
    return false;
}

}  // namespace

bool parseRenderOptions(int argc, char** argv, int first, RenderOptions& options, std::string& error)
{
    std::vector<std::string> positional;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        if (isOption(arg)) {
            const std::string name = arg.substr(0, arg.find('='));
            if (name != "--program" && name != "--set" && name != "--block" && name != "--rate") {
                error = "unknown option " + name;
                return false;
            }
            if (!optionValue(argc, argv, i, arg, value, error))
                return false;
        }
        if (!isOption(arg)) {
            positional.push_back(arg);
        } else if (arg == "--program") {
            if (value.empty()) {
                error = "--program needs a number or a name";
                return false;
            }
            options.program = value;
        } else if (arg == "--set") {
            const std::size_t eq = value.find('=');
            long index = 0;
            float v = 0;
            if (eq == std::string::npos || !parseInt(value.substr(0, eq), index)) {
                error = "--set expects INDEX=VALUE with an integer index, not '" + value + "'";
                return false;
            }
            if (!parseFloat(value.substr(eq + 1), v)) {
                error = "--set " + value + ": the value is not a number";
                return false;
            }
            if (v < 0.0f || v > 1.0f) {
                error = "--set " + value + ": the value must be between 0 and 1";
                return false;
            }
            options.sets.emplace_back(index, v);
        } else if (arg == "--block") {
            if (!parseInt(value, options.block) || options.block < 1 || options.block > 65536) {
                error = "--block expects a whole number of frames from 1 to 65536, not '" + value + "'";
                return false;
            }
        } else if (arg == "--rate") {
            if (!parseInt(value, options.rate) || options.rate < 1000 || options.rate > 768000) {
                error = "--rate expects a sample rate in Hz from 1000 to 768000, not '" + value + "'";
                return false;
            }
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
        error = "render needs PLUGIN, an optional IN and OUT";
        return false;
    }
    return true;
}

bool parseEditOptions(int argc, char** argv, int first, EditOptions& options, std::string& error)
{
    std::vector<std::string> positional;
    bool after = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (!isOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        const std::string name = arg.substr(0, arg.find('='));
        if (name != "--program" && name != "--screenshot" && name != "--after") {
            error = "unknown option " + name;
            return false;
        }
        std::string value;
        if (!optionValue(argc, argv, i, arg, value, error))
            return false;
        if (arg == "--program") {
            if (value.empty()) {
                error = "--program needs a number or a name";
                return false;
            }
            options.program = value;
        } else if (arg == "--screenshot") {
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            options.screenshot = value;
        } else {
            if (!parseInt(value, options.afterMs) || options.afterMs < 0 || options.afterMs > 3600000) {
                error = "--after expects milliseconds from 0 to 3600000, not '" + value + "'";
                return false;
            }
            after = true;
        }
    }
    if (after && options.screenshot.empty()) {
        error = "--after goes with --screenshot";
        return false;
    }
    if (positional.size() != 1) {
        error = "edit needs exactly one PLUGIN";
        return false;
    }
    options.plugin = positional[0];
    return true;
}
