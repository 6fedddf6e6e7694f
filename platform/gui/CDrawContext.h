#pragma once

#include "platform/gui/CColor.h"
#include "platform/gui/CFontDesc.h"
#include "platform/gui/CRect.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
class PlatformFrame;

enum CHoriTxtAlign {
    kLeftText = 0,
    kCenterText,
    kRightText,
};

// Drawing on a cairo context in the coordinates of the view being drawn.
// Everything is drawn on whole pixels, so the same views give the same
// pixels on every surface.
//
// In the older kit a context also reads the mouse, from the home of the
// frame it draws for (pointer), in the same coordinates as it draws.
class CDrawContext {
public:
#if LOWTIDE_OLD_KIT
    // cr's device space is the frame's; without a pointer no mouse is read.
    explicit CDrawContext(cairo_t* cr, PlatformFrame* pointer = nullptr);
#else
    explicit CDrawContext(cairo_t* cr);
#endif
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

#if LOWTIDE_OLD_KIT
    // Where the mouse is now; where keeps its value when the position cannot be read.
    void getMouseLocation(CPoint& where);
    // The buttons and modifiers held now; none when the mouse cannot be read.
    long getMouseButtons();
    // buttons itself, or for -1 the buttons held now.
    long resolveButtons(long buttons) { return buttons == -1 ? getMouseButtons() : buttons; }
#endif

private:
    void setSource(const CColor& color);

    cairo_t* cr;
    CColor fillColor;
    CColor frameColor;
    CColor fontColor;
    CFontRef font;
#if LOWTIDE_OLD_KIT
    PlatformFrame* pointer;
#endif
};
