#pragma once

#include "platform/gui/CColor.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CRect.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

enum CHoriTxtAlign {
    kLeftText = 0,
    kCenterText,
    kRightText,
};

// Drawing on a cairo context in the coordinates of the view being drawn.
// Everything is drawn on whole pixels, so the same views give the same
// pixels on every surface.
class CDrawContext {
public:
    explicit CDrawContext(cairo_t* cr);
    ~CDrawContext();

    cairo_t* getCairo() const { return cr; }

    // Moves the origin by (h, v) until the matching restore(); clipping to a
    // rectangle too.
    void save();
    void restore();
    void translate(CCoord h, CCoord v);
    void clipRect(const CRect& rect);

    void setFillColor(const CColor& color) { fillColor = color; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    void setFontColor(const CColor& color) { fontColor = color; }
    void setFont(CFontRef font) { this->font = font; }

    void fillRect(const CRect& rect);
    // A one-pixel frame just inside rect.
    void drawRect(const CRect& rect);
    // text, vertically centred in rect and aligned horizontally as asked.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    // The part of image that starts at (offset) into dest, clipped to dest.
    void drawImage(cairo_surface_t* image, const CRect& dest, const CPoint& offset);

private:
    void setSource(const CColor& color);

    cairo_t* cr;
    CColor fillColor;
    CColor frameColor;
    CColor fontColor;
    CFontRef font;
};
