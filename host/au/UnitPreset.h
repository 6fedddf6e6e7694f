#pragma once

#include "host/au/HostedAudioUnit.h"

#include <string>

// Makes one of the unit's factory presets the present one, given by number
// or by name; false with what is wrong in error.
bool applyPreset(HostedAudioUnit& unit, const std::string& preset, std::string& error);
