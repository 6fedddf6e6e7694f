/*
 * Resolves a preset given as text to a number, checks it against the unit's factory presets and
 * makes it the present one.
 */
#include "host/au/UnitPreset.h"

#include "host/CommandLine.h"

#include <algorithm>
#include <vector>

bool applyPreset(HostedAudioUnit& unit, const std::string& preset, std::string& error)
{
    const std::vector<HostedAudioUnit::Preset> presets = unit.factoryPresets();
    long number = -1;
    // Text that parses as an integer is taken as a number, so a preset named "3" cannot be reached
    // by that name.
    if (!parseInt(preset, number)) {
        number = -1;
        // The search runs to the end, so among presets of the same name the last one wins.
        for (const HostedAudioUnit::Preset& p : presets)
            if (p.name == preset)
                number = p.number;
        if (number < 0) {
            error = "unknown preset '" + preset + "'";
            return false;
        }
    }
    const bool known = std::any_of(presets.begin(), presets.end(),
                                   [number](const HostedAudioUnit::Preset& p) { return p.number == number; });
    if (!known) {
        error = "preset " + preset + " is not one of the unit's " + std::to_string(presets.size()) + " factory presets";
        return false;
    }
    const OSStatus s = unit.setPresentPreset(static_cast<SInt32>(number));
    if (s != noErr) {
        error = "the unit refused preset " + preset + ": " + HostedAudioUnit::statusText(s);
        return false;
    }
    return true;
}
