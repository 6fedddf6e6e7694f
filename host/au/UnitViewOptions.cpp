/*
 * Parses the view command's options and its one bundle argument, through the command-line helpers.
 */
#include "host/au/UnitViewOptions.h"

#include "host/CommandLine.h"

#include <vector>

bool parseUnitViewOptions(int argc, char** argv, int first, UnitViewOptions& options, std::string& error)
{
    // afterMs starts at 1000, so its value cannot tell whether --after was given. This flag
    // carries that from the option handler to the check in editorTarget.
    bool after = false;
    const auto take = [&options, &after](const std::string& name, const std::string& value, std::string& error) {
        if (name == "--preset")
            return takeNumberOrNameOption(name, value, options.preset, error);
        return takeScreenshotOption(name, value, options.screenshot, options.afterMs, after, error);
    };
    std::vector<std::string> positional;
    return parseArguments(argc, argv, first, {"--preset", "--screenshot", "--after"}, take, positional, error) &&
           editorTarget(positional, "view", "BUNDLE", after, options.screenshot, options.bundle, error);
}
