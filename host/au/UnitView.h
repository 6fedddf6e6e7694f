#pragma once

#include "host/au/UnitViewOptions.h"

// lowtide-auhost view: the unit's Cocoa view in a window of its own, as a
// Mac host shows it, with the main run loop running and what the host's
// parameter listener hears printed as it comes. Returns the exit status,
// having said what went wrong.
int unitView(const UnitViewOptions& options);
