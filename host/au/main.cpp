// lowtide-auhost: lists an Audio Unit bundle and renders audio files through it.

#include "host/CommandLine.h"
#include "host/au/UnitInfo.h"
#include "host/au/UnitRender.h"
#if LOWTIDE_AU_VIEW
#include "host/au/UnitView.h"
#endif

#include <cstdio>
#include <string>

namespace {

// Adjacent literals join into one text, so the view lines can be switched by the preprocessor. The
// last literal carries the semicolon and stays outside the #if, which ends the declaration
// properly in both builds.
const char* const kUnitUsage =
    "usage: lowtide-auhost info BUNDLE\n"
    "       lowtide-auhost render BUNDLE [IN] OUT [--preset N|NAME] [--set ID=VALUE ...]\n"
    "                                    [--restore-state FILE.aupreset] [--save-state FILE.aupreset]\n"
    "                                    [--block N] [--rate HZ]\n"
#if LOWTIDE_AU_VIEW
    "       lowtide-auhost view BUNDLE [--preset N|NAME] [--screenshot FILE.png [--after MS]]\n"
#endif
    "  BUNDLE is an Audio Unit bundle directory (LowtideAU.component). Without IN,\n"
    "  renders a built-in bass line. OUT's type follows its extension: .wav,\n"
    "  .aif/.aiff, .flac, .ogg or .au. --restore-state applies a saved state before\n"
    "  --preset and --set; --save-state writes the state the render used.\n"
#if LOWTIDE_AU_VIEW
    "  view shows the unit's Cocoa view in a window of the X display and prints\n"
    "  the parameter changes it makes; --screenshot writes what it shows after MS\n"
    "  milliseconds (1000 unless given) and ends.\n"
#endif
    "";

}  // namespace

// Picks the command by the first argument and returns its result as the exit status.
int main(int argc, char** argv)
{
    // Set before the first call that can report a mistake, so the shared command-line code has
    // this program's name from the start.
    programName = "lowtide-auhost";
    if (argc < 2)
        return usage("no command given");
    const std::string command = argv[1];
    // Help that was asked for goes to stdout with status 0, unlike the mistakes, which go through
    // usage.
    if (command == "-h" || command == "--help" || command == "help") {
        std::printf("%s", kUnitUsage);
        return 0;
    }
    if (command == "info") {
        // argc counts the program and the command too, so 3 means exactly one argument after info.
        if (argc != 3)
            return usage("info needs exactly one BUNDLE");
        return unitInfo(argv[2]);
    }
    if (command == "render") {
        UnitRenderOptions options;
        std::string error;
        // Parsing starts at index 2, just past the command, and must succeed before the bundle is
        // touched.
        if (!parseUnitRenderOptions(argc, argv, 2, options, error))
            return usage(error);
        return unitRender(options);
    }
#if LOWTIDE_AU_VIEW
    // Without LOWTIDE_AU_VIEW this branch does not exist, and view is answered as an unknown
    // command.
    if (command == "view") {
        UnitViewOptions options;
        std::string error;
        if (!parseUnitViewOptions(argc, argv, 2, options, error))
            return usage(error);
        return unitView(options);
    }
#endif
    return usage("unknown command '" + command + "'");
}
