/*
 * Turns argument lists into option structs and prints messages on stderr. parseArguments walks the
 * list once, sorting arguments into positionals and options, and hands each option's value to a
 * callback that checks and stores it. The render and edit parsers supply that callback and the
 * list of accepted names, and look at the positionals only after the whole list is read. The
 * parsers print nothing: the first mistake stops them, and its text travels back through error for
 * the caller to report.
 */
#include "host/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

const char* programName = "lowtide-host";

int fail(const std::string& message)
{
    warn(message);
    return 1;
}

int usage(const std::string& message)
{
    std::fprintf(stderr, "%s: %s (see %s --help)\n", programName, message.c_str(), programName);
    return 2;
}

void warn(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
}

bool parseInt(const std::string& text, long& out)
{
    // strtol would stop at once on an empty text, right on the terminator, and so look like a full
    // conversion to 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise make a
    // good number fail.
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
    // NaN has to stop here: a range test such as `v < 0 || v > 1` is false for it and would let it
    // through.
    if (!end || *end != 0 || std::isnan(out))
        return false;
    // A magnitude beyond the floats is infinite and one below them 0 (or a
    // subnormal): both still numbers, which the caller's range then judges.
    if (out == 0.0f)
        out = 0.0f;
    // A negative zero has become plain zero by now, since the two compare equal.
    return true;
}

namespace {

bool isOption(const std::string& arg)
{
    // A bare "--" and anything with a single dash, such as "-5", count as positional.
    return arg.size() > 2 && arg.compare(0, 2, "--") == 0;
}

// The value of the option `name` at argv[i]: what follows its first '=', or
// the next argument (i then moves on to it).
bool optionValue(int argc, char** argv, int& i, const std::string& name, std::string& value, std::string& error)
{
    const std::string arg = argv[i];
    // Only the first '=' splits, so "--set=3=0.5" yields "3=0.5". Nothing after it is an empty
    // value, not a missing one; the callback decides whether that is allowed.
    const std::size_t eq = arg.find('=');
    if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        return true;
    }
    if (i + 1 < argc) {
        // The next argument is taken whatever it looks like, even if it starts with "--".
        value = argv[++i];
        return true;
    }
    error = name + " needs a value";
    return false;
}

}  // namespace

bool parseArguments(int argc, char** argv, int first, const std::vector<std::string>& names, const TakeOption& take,
                    std::vector<std::string>& positional, std::string& error)
{
    for (int i = first; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!isOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        // Without an '=', find gives npos and substr keeps the whole argument.
        const std::string name = arg.substr(0, arg.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            error = "unknown option " + name;
            return false;
        }
        std::string value;
        // i goes by reference, so the loop skips a value taken from the next argument. Whichever
        // call refuses has already set error.
        if (!optionValue(argc, argv, i, name, value, error) || !take(name, value, error))
            return false;
    }
    return true;
}

bool parseSetValue(const std::string& value, const std::string& number, std::pair<long, float>& set,
                   std::string& error)
{
    const std::size_t eq = value.find('=');
    long n = 0;
    float v = 0;
    // "=0.5" fails here as well, because parseInt refuses the empty text before the '='.
    if (eq == std::string::npos || !parseInt(value.substr(0, eq), n)) {
        std::string upper = number;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        error = "--set expects " + upper + "=VALUE with an integer " + number + ", not '" + value + "'";
        return false;
    }
    if (!parseFloat(value.substr(eq + 1), v)) {
        error = "--set " + value + ": the value is not a number";
        return false;
    }
    // Written only once both halves are good, so a refused value leaves set untouched.
    set = {n, v};
    return true;
}

bool parseBlockValue(const std::string& value, long& block, std::string& error)
{
    // parseInt stores before the range is checked, so block may hold a refused number after a
    // failure.
    if (!parseInt(value, block) || block < 1 || block > 65536) {
        error = "--block expects a whole number of frames from 1 to 65536, not '" + value + "'";
        return false;
    }
    return true;
}

bool parseRateValue(const std::string& value, long& rate, std::string& error)
{
    if (!parseInt(value, rate) || rate < 1000 || rate > 768000) {
        error = "--rate expects a sample rate in Hz from 1000 to 768000, not '" + value + "'";
        return false;
    }
    return true;
}

bool renderFiles(const std::vector<std::string>& positional, const std::string& what, std::string& source,
                 std::string& input, std::string& output, std::string& error)
{
    if (positional.size() != 2 && positional.size() != 3) {
        error = "render needs " + what + ", an optional IN and OUT";
        return false;
    }
    source = positional.front();
    // Two arguments are source and output, three put the input between them.
    if (positional.size() == 3)
        input = positional[1];
    output = positional.back();
    return true;
}

bool parseRenderOptions(int argc, char** argv, int first, RenderOptions& options, std::string& error)
{
    const auto take = [&options](const std::string& name, const std::string& value, std::string& error) {
        if (name == "--program")
            return takeNumberOrNameOption(name, value, options.program, error);
        if (name == "--set") {
            std::pair<long, float> set;
            if (!parseSetValue(value, "index", set, error))
                return false;
            // This also refuses the infinity that parseFloat gives for a text like "1e99".
            if (set.second < 0.0f || set.second > 1.0f) {
                error = "--set " + value + ": the value must be between 0 and 1";
                return false;
            }
            // Repeated indices are all kept, in command-line order.
            options.sets.push_back(set);
            return true;
        }
        if (name == "--block")
            return parseBlockValue(value, options.block, error);
        // No name check is needed: parseArguments lets through only the listed names, which leaves
        // --rate.
        return parseRateValue(value, options.rate, error);
    };
    std::vector<std::string> positional;
    return parseArguments(argc, argv, first, {"--program", "--set", "--block", "--rate"}, take, positional, error) &&
           renderFiles(positional, "PLUGIN", options.plugin, options.input, options.output, error);
}

bool takeNumberOrNameOption(const std::string& name, const std::string& value, std::string& choice,
                            std::string& error)
{
    if (value.empty()) {
        error = name + " needs a number or a name";
        return false;
    }
    choice = value;
    return true;
}

bool takeScreenshotOption(const std::string& name, const std::string& value, std::string& screenshot, long& afterMs,
                          bool& after, std::string& error)
{
    if (name == "--screenshot") {
        if (value.empty()) {
            error = "--screenshot needs a file name";
            return false;
        }
        screenshot = value;
        return true;
    }
    if (!parseInt(value, afterMs) || afterMs < 0 || afterMs > 3600000) {
        error = "--after expects milliseconds from 0 to 3600000, not '" + value + "'";
        return false;
    }
    // Set only for a valid number; editorTarget later reads it to tell a given --after from the
    // default delay.
    after = true;
    return true;
}

bool editorTarget(const std::vector<std::string>& positional, const std::string& command, const std::string& what,
                  bool after, const std::string& screenshot, std::string& target, std::string& error)
{
    // Checked after all options are read, so --after may come before --screenshot.
    if (after && screenshot.empty()) {
        error = "--after goes with --screenshot";
        return false;
    }
    if (positional.size() != 1) {
        error = command + " needs exactly one " + what;
        return false;
    }
    target = positional[0];
    return true;
}

bool parseEditOptions(int argc, char** argv, int first, EditOptions& options, std::string& error)
{
    // afterMs starts at 1000, so its value alone cannot show whether --after was given.
    bool after = false;
    const auto take = [&options, &after](const std::string& name, const std::string& value, std::string& error) {
        if (name == "--program")
            return takeNumberOrNameOption(name, value, options.program, error);
        return takeScreenshotOption(name, value, options.screenshot, options.afterMs, after, error);
    };
    std::vector<std::string> positional;
    return parseArguments(argc, argv, first, {"--program", "--screenshot", "--after"}, take, positional, error) &&
           editorTarget(positional, "edit", "PLUGIN", after, options.screenshot, options.plugin, error);
}
