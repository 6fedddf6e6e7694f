/*
 * Holds a plain colour value for drawing, compared channel by channel and built opaque unless the
 * caller gives an alpha.
 */
#pragma once

// An 8-bit colour with straight (not premultiplied) alpha; 255 is opaque.
struct CColor {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    unsigned char alpha;

    // Colours with alpha 0 still differ when their red, green or blue differ.
    bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const CColor& o) const { return !(*this == o); }
};

inline CColor MakeCColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha = 255)
{
    CColor c = {red, green, blue, alpha};
    return c;
}

const CColor kBlackCColor = {0, 0, 0, 255};
const CColor kWhiteCColor = {255, 255, 255, 255};
const CColor kTransparentCColor = {0, 0, 0, 0};
