#pragma once

#include <string>

// lowtide-auhost info: a bundle's component, the unit's channel
// configurations, parameters, factory presets and view on stdout. Returns
// the exit status, having said what went wrong.
int unitInfo(const std::string& bundlePath);
