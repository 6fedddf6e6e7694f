// lowtide-host: lists a VST 2.4 plug-in, renders audio files through it and opens its editor.

#include "host/CommandLine.h"
#include "host/Edit.h"
#include "host/Info.h"
#include "host/Render.h"

#include <cstdio>
#include <string>

namespace {

// Shown when help is asked for. The defaults and option names are written out by hand, so a change
// in the parsers has to be repeated here.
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

}  // namespace

// Tries the commands in turn; each branch returns, so the last line is reached just by a word that
// matched none of them.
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
        // The program name and the command are counted as well: "lowtide-host info PLUGIN" has an
        // argc of 3.
        if (argc != 3)
            return usage("info needs exactly one PLUGIN");
        return info(argv[2]);
    }
    if (command == "render") {
        RenderOptions options;
        std::string error;
        // Options are read from argv[2] on, and a mistake in them ends the program before
        // rendering begins.
        if (!parseRenderOptions(argc, argv, 2, options, error))
            return usage(error);
        return render(options);
    }
    if (command == "edit") {
        EditOptions options;
        std::string error;
        // The same pattern as render: fresh options with their defaults, filled by the parser,
        // then handed to the command.
        if (!parseEditOptions(argc, argv, 2, options, error))
            return usage(error);
        return edit(options);
    }
    return usage("unknown command '" + command + "'");
}
