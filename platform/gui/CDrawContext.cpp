/*
 * Turns the views' drawing calls into cairo calls. Colours and font are held as members and
 * applied when something is drawn, while origin and clip live in the cairo context. Views move the
 * origin with translate between save and restore, and the shapes, text and images that follow use
 * the moved coordinates. In the older kit the mouse position is converted through that same
 * transformation, so it matches what is being drawn.
 */
#include "platform/gui/CDrawContext.h"

#include "platform/gui/PlatformFrame.h"

#include <cairo.h>

#include <cmath>

#if LOWTIDE_OLD_KIT
CDrawContext::CDrawContext(cairo_t* cr, PlatformFrame* pointer)
    : cr(cr),
      fillColor(kBlackCColor),
      frameColor(kBlackCColor),
      fontColor(kWhiteCColor),
      font(kNormalFont),
      pointer(pointer)
{
}

void CDrawContext::getMouseLocation(CPoint& where)
{
    CPoint at;
    long buttons = 0;
    if (!pointer || !pointer->readPointer(at, buttons))
        return;
    // The pointer comes in the frame's coordinates; the views' origin is
    // wherever the containers have moved the drawing to.
    double x = static_cast<double>(at.h);
    double y = static_cast<double>(at.v);
    // Undoes the current translation: with the origin moved to (100, 50), a pointer at (110, 55)
    // becomes (10, 5). Rounding down afterwards keeps -0.5 in pixel -1, where a plain cast would
    // give 0.
    cairo_device_to_user(cr, &x, &y);
    where = CPoint(static_cast<CCoord>(std::floor(x)), static_cast<CCoord>(std::floor(y)));
}

long CDrawContext::getMouseButtons()
{
    CPoint at;
    long buttons = 0;
    if (!pointer)
        return 0;
    pointer->readPointer(at, buttons);
    return buttons;
}
#else
CDrawContext::CDrawContext(cairo_t* cr)
    : cr(cr), fillColor(kBlackCColor), frameColor(kBlackCColor), fontColor(kWhiteCColor), font(kNormalFont)
{
}
#endif

CDrawContext::~CDrawContext() {}

// Covers cairo's state only: fill, frame and font colours and the font stay as last set after
// restore().
void CDrawContext::save()
{
    cairo_save(cr);
}

void CDrawContext::restore()
{
    cairo_restore(cr);
}

void CDrawContext::translate(CCoord h, CCoord v)
{
    cairo_translate(cr, static_cast<double>(h), static_cast<double>(v));
}

void CDrawContext::clipRect(const CRect& rect)
{
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    // Cairo intersects the new clip with the current one, so the area can only shrink until
    // restore().
    cairo_clip(cr);
}

void CDrawContext::setSource(const CColor& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CDrawContext::fillRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    setSource(fillColor);
    cairo_rectangle(cr, rect.left, rect.top, rect.width(), rect.height());
    cairo_fill(cr);
}

void CDrawContext::drawRect(const CRect& rect)
{
    if (rect.isEmpty())
        return;
    setSource(frameColor);
    cairo_set_line_width(cr, 1.0);
    // A one-pixel line is centred on its path, so the half-pixel inset puts it on whole pixels: a
    // rect from 10 to 20 is stroked at 10.5 and 19.5, filling pixels 10 and 19.
    cairo_rectangle(cr, rect.left + 0.5, rect.top + 0.5, rect.width() - 1.0, rect.height() - 1.0);
    cairo_stroke(cr);
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align)
{
    if (!text || !*text || !font)
        return;
    cairo_save(cr);
    cairo_select_font_face(cr, font->getName(), CAIRO_FONT_SLANT_NORMAL,
                           font->isBold() ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, font->getSize());
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Subtracting the bearing aligns the visible ink, not the pen position. Centring ink 40 wide
    // with bearing 2 in a width of 100 puts the pen at 28 and the ink at 30.
    double x = rect.left - ext.x_bearing;
    if (align == kCenterText)
        x = rect.left + (rect.width() - ext.width) / 2.0 - ext.x_bearing;
    else if (align == kRightText)
        x = rect.right - ext.width - ext.x_bearing;
    // Uses the font's ascent and descent, not the text's own height, so strings with and without
    // descenders share a baseline. Height 20, ascent 11 and descent 3 give 14.
    const double baseline = rect.top + (rect.height() + fe.ascent - fe.descent) / 2.0;
    setSource(fontColor);
    cairo_move_to(cr, std::floor(x + 0.5), std::floor(baseline + 0.5));
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

void CDrawContext::drawImage(cairo_surface_t* image, const CRect& dest, const CPoint& offset)
{
    if (!image || dest.isEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr);
    // Places the image's origin so that the offset lands on dest's corner: left 10 with offset 30
    // puts it at -20, and image column 30 appears at 10.
    cairo_set_source_surface(cr, image, static_cast<double>(dest.left - offset.h),
                             static_cast<double>(dest.top - offset.v));
    // Whole-pixel placement: nearest keeps the copy exact.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // Paint fills the whole clip, so the clip to dest is what keeps the rest of the image out.
    cairo_paint(cr);
    cairo_restore(cr);
}
