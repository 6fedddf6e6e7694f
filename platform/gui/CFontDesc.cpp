/*
 * Defines the two shared Helvetica descriptions and the pointers that name them.
 */
#include "platform/gui/CFontDesc.h"

namespace {
const CFontDesc normalFontVeryBig("Helvetica", 18);
const CFontDesc normalFont("Helvetica", 12);
}  // namespace

const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFont = &normalFont;
