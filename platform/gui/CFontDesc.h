#pragma once

// A font by family name and size in pixels (the kit's points), resolved
// through fontconfig when drawn: "Helvetica" comes out as Helvetica or as a
// metric-compatible face where Helvetica itself is not installed.
class CFontDesc {
public:
    CFontDesc(const char* name, double size, bool bold = false) : name(name), size(size), bold(bold) {}

    const char* getName() const { return name; }
    double getSize() const { return size; }
    bool isBold() const { return bold; }

private:
    const char* name;
    double size;
    bool bold;
};

typedef const CFontDesc* CFontRef;

extern const CFontRef kNormalFontVeryBig;  // Helvetica, 18
extern const CFontRef kNormalFont;         // Helvetica, 12: a label's font until it is set
