// lowtide-host: lists a VST 2.4 plug-in, renders audio files through it and opens its editor.

#include "host/CommandLine.h"
#include "host/Edit.h"
#include "host/Info.h"
#include "host/Render.h"

#include <cstdio>
#include <string>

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
    if (command == "render") {
        RenderOptions options;
        std::string error;
        if (!parseRenderOptions(argc, argv, 2, options, error))
            return usage(error);
        return render(options);
    }
    if (command == "edit") {
        EditOptions options;
        std::string error;
        if (!parseEditOptions(argc, argv, 2, options, error))
            return usage(error);
        return edit(options);
    }
    return usage("unknown command '" + command + "'");
}
