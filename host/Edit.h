#pragma once

#include "host/CommandLine.h"

// lowtide-host edit: the plug-in's editor in a window of its own, idled as
// Linux hosts idle editors, with what the plug-in reports through the host
// callback printed as it comes. Returns the exit status, having said what
// went wrong.
int edit(const EditOptions& options);
