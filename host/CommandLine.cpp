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
    "  Without IN, renders a built-in bass line. OUT's type follows its extension:\n"
    "  .wav, .aif/.aiff, .flac, .ogg or .au.\n";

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

bool parseRenderOptions(int argc, char** argv, int first, RenderOptions& options, std::string& error)
{
    std::vector<std::string> positional;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        const bool isOption = arg.size() > 2 && arg.compare(0, 2, "--") == 0;
        if (isOption) {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(0, std::min(eq, arg.size()));
            if (name != "--program" && name != "--set" && name != "--block" && name != "--rate") {
                error = "unknown option " + name;
                return false;
            }
            if (eq != std::string::npos && arg.compare(0, 6, "--set=") != 0) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
            } else if (arg.compare(0, 6, "--set=") == 0) {
                value = arg.substr(6);
                arg = "--set";
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                error = arg + " needs a value";
                return false;
            }
        }
        if (!isOption) {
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
