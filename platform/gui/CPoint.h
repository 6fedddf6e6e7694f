#pragma once

// Coordinates are whole pixels, as long as the kit's interfaces give them; a
// long holds any panel coordinate on 32-bit builds as well.
typedef long CCoord;

// A point: h grows to the right, v downwards.
struct CPoint {
    CPoint() : h(0), v(0) {}
    CPoint(CCoord h, CCoord v) : h(h), v(v) {}

    CPoint& offset(CCoord dh, CCoord dv)
    {
        h += dh;
        v += dv;
        return *this;
    }
    bool operator==(const CPoint& other) const { return h == other.h && v == other.v; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }

    CCoord h;
    CCoord v;
};
