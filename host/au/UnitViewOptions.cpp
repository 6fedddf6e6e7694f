#include "host/au/UnitViewOptions.h"

#include "host/CommandLine.h"
#include "host/au/UnitPreset.h"

#include <vector>

bool parseUnitViewOptions(int argc, char** argv, int first, UnitViewOptions& options, std::string& error)
{
    bool after = false;
    const auto take = [&options, &after](const std::string& name, const std::string& value, std::string& error) {
        if (name == "--preset")
            return takePresetOption(value, options.preset, error);
        return takeScreenshotOption(name, value, options.screenshot, options.afterMs, after, error);
    };
    std::vector<std::string> positional;
    if (!parseArguments(argc, argv, first, {"--preset", "--screenshot", "--after"}, take, positional, error))
        return false;
    if (after && options.screenshot.empty()) {
        error = "--after goes with --screenshot";
        return false;
    }
    if (positional.size() != 1) {
        error = "view needs exactly one BUNDLE";
        return false;
    }
    options.bundle = positional[0];
    return true;
}
