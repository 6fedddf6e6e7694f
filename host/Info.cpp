/*
 * Loads a plug-in, queries it through its client and its AEffect structure, and prints the answers
 * as plain text. A failed load is the one error path, and nothing is printed to stdout before it.
 * The helpers turn raw numbers into text, and the number itself is printed beside that text, so an
 * unnamed value still shows.
 */
#include "host/Info.h"

#include "host/CommandLine.h"
#include "host/FlagNames.h"
#include "host/VstPlugin.h"

#include <cstdint>
#include <cstdio>

namespace {

// Reads the id as four characters, highest byte first: 0x41424344 gives "ABCD". One byte outside
// printable ASCII makes the whole result empty, and info() then prints the number alone.
std::string fourChars(VstInt32 id)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((static_cast<std::uint32_t>(id) >> shift) & 0xff);
        // Bytes from 0x80 up fail either way: they are negative where char is signed, and above
        // 0x7e where it is not.
        if (c < 0x20 || c > 0x7e)
            return "";
        s += c;
    }
    return s;
}

const NamedFlag<VstInt32> kEffectFlags[] = {
    {effFlagsHasEditor, "has-editor"},       {effFlagsCanMono, "can-mono"},
    {effFlagsCanReplacing, "can-replacing"}, {effFlagsProgramChunks, "program-chunks"},
    {effFlagsIsSynth, "synth"},              {effFlagsNoSoundInStop, "no-sound-in-stop"},
    {effFlagsCanDoubleReplacing, "can-double-replacing"},
};

const char* categoryName(int category)
{
    static const char* const names[] = {"unknown",  "effect",     "synth",     "analysis",
                                        "mastering", "spacializer", "room effect", "surround",
                                        "restoration", "offline process", "shell", "generator"};
    // The bound 12 is the length of names; adding a category means changing both.
    return category >= 0 && category < 12 ? names[category] : "other";
}

}  // namespace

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
    std::printf("Flags: %d (%s)\n", e->flags, flagNames(e->flags, kEffectFlags).c_str());
    const int category = fx.category();
    std::printf("Category: %d (%s)\n", category, categoryName(category));
    std::printf("Parameters: %d\n", e->numParams);
    // The quotes are joined to the name before formatting, so they count towards the 18 columns
    // and the closing one sits right after the name.
    for (int i = 0; i < e->numParams; ++i)
        std::printf("  %3d  %-18s %-9s %-10s %.6g\n", i, ('"' + fx.parameterName(i) + '"').c_str(),
                    fx.parameterLabel(i).c_str(), fx.parameterDisplay(i).c_str(),
                    static_cast<double>(fx.getParameter(i)));
    std::printf("Programs: %d\n", e->numPrograms);
    for (int i = 0; i < e->numPrograms; ++i)
        std::printf("  %3d  \"%s\"\n", i, fx.programName(i).c_str());
    return 0;
}
