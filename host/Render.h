#pragma once

#include "host/CommandLine.h"

// lowtide-host render: the input through the plug-in, block by block, into
// OUT. Returns the exit status, having said what went wrong.
int render(const RenderOptions& options);
