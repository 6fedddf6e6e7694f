/*
 * Opens the unit in a bundle and prints what it reports about itself, as text on stdout. Opening
 * fills in the bundle's description as well as the unit, so the lines on component, entry point
 * and version come from the bundle and the rest from questions to the unit. Failing to open ends
 * the command, while a parameter or view that cannot be described does not.
 */
#include "host/au/UnitInfo.h"

#include "host/CommandLine.h"
#include "host/FlagNames.h"
#include "host/au/HostedAudioUnit.h"

#include <cstdio>
#include <vector>

namespace {

// Names for the flag bits in the parameter lines. The raw value is printed beside them, so a bit
// without an entry here can still be seen.
const NamedFlag<AudioUnitParameterOptions> kParameterFlags[] = {
    {kAudioUnitParameterFlag_IsWritable, "writable"},
    {kAudioUnitParameterFlag_IsReadable, "readable"},
    {kAudioUnitParameterFlag_IsElementMeta, "element-meta"},
    {kAudioUnitParameterFlag_IsGlobalMeta, "global-meta"},
    {kAudioUnitParameterFlag_HasCFNameString, "cf-name"},
    {kAudioUnitParameterFlag_ValuesHaveStrings, "value-strings"},
};

}  // namespace

int unitInfo(const std::string& path)
{
    // Declared before the unit, so it is destroyed after the unit that was opened from it.
    AudioUnitBundle bundle;
    HostedAudioUnit unit;
    std::string error;
    if (!unit.open(path, bundle, error))
        return fail(error);
    const AudioComponentDescription& d = bundle.description();
    std::printf("Bundle: %s\n", path.c_str());
    std::printf("Component: '%s' '%s' '%s' \"%s\"\n", AudioUnitBundle::fourChars(d.componentType).c_str(),
                AudioUnitBundle::fourChars(d.componentSubType).c_str(),
                AudioUnitBundle::fourChars(d.componentManufacturer).c_str(), bundle.name().c_str());
    std::printf("Entry: %s in %s\n", bundle.entryPoint().c_str(), bundle.libraryPath().c_str());
    std::printf("Version: %lld (the unit answers %d)\n", static_cast<long long>(bundle.version()),
                GetComponentVersion(unit.unit()));
    std::string configurations;
    // Joins the pairs with commas: 1/1 and 2/2 give "1-in/1-out, 2-in/2-out". A unit that lists
    // none is shown as taking any equal counts.
    for (const AUChannelInfo& c : unit.channelConfigurations())
        configurations += (configurations.empty() ? "" : ", ") + std::to_string(c.inChannels) + "-in/" +
                          std::to_string(c.outChannels) + "-out";
    std::printf("Channel configurations: %s\n", configurations.empty() ? "any equal counts" : configurations.c_str());
    const std::vector<AudioUnitParameterID> ids = unit.parameterList();
    std::printf("Parameters: %zu\n", ids.size());
    for (AudioUnitParameterID id : ids) {
        HostedAudioUnit::ParameterInfo p;
        AudioUnitParameterValue value = 0;
        // One parameter that does not answer gets a short line, and the listing goes on with the
        // next.
        if (unit.parameterInfo(id, p) != noErr || unit.getParameter(id, value) != noErr) {
            std::printf("  %3u  (no information)\n", id);
            continue;
        }
        // The quotes are added before padding, so they count towards the 18 columns and the values
        // stay aligned.
        std::printf("  %3u  %-18s %-8.6g range %g..%g, default %g, flags 0x%08X (%s)\n", id,
                    ('"' + p.name + '"').c_str(), static_cast<double>(value), static_cast<double>(p.minValue),
                    static_cast<double>(p.maxValue), static_cast<double>(p.defaultValue), p.flags,
                    flagNames(p.flags, kParameterFlags).c_str());
    }
    const std::vector<HostedAudioUnit::Preset> presets = unit.factoryPresets();
    std::printf("Factory presets: %zu\n", presets.size());
    for (const HostedAudioUnit::Preset& p : presets)
        std::printf("  %3d  \"%s\"\n", p.number, p.name.c_str());
    const HostedAudioUnit::Preset present = unit.presentPreset();
    std::printf("Present preset: %d \"%s\"\n", present.number, present.name.c_str());
    std::string viewBundle, viewClass;
    // Having no Cocoa view is no error: the line is left out and the status is still 0.
    if (unit.cocoaView(viewBundle, viewClass) == noErr)
        std::printf("Cocoa view: %s in %s\n", viewClass.c_str(), viewBundle.c_str());
    return 0;
}
