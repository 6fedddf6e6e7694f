#pragma once

#include "platform/gui/CBaseObject.h"
#include "platform/gui/CRect.h"

#include <string>

typedef struct _cairo_surface cairo_surface_t;
class CDrawContext;

// An image of the plug-in bundle, addressed by resource id: the file
// "bmpNNNNN" of Contents/Resources, tried as png, bmp, jpg and pict in that
// order; the first that loads is used. An image that none of them gives has
// size 0 x 0 and draws nothing. A pict file is found but never decoded. The
// older kit would go on to PICT resource N of the plug-in's resource fork; a
// Linux shared object and its bundle have no resource fork, so that step
// finds nothing there and the image stays empty.
class CBitmap : public CBaseObject {
public:
    explicit CBitmap(long resourceID);
    ~CBitmap() override;

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return surface != nullptr; }
    long getResourceID() const { return resourceID; }
    // The file the image came from; empty when none loaded.
    const std::string& getPath() const { return path; }

    // Draws the part of the image that starts at offset into dest.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint());

    // The extensions tried, in order.
    static const char* const kTypes[4];
    // The image as a cairo image surface (ARGB32, premultiplied), or null.
    cairo_surface_t* getSurface() const { return surface; }

private:
    bool load(const std::string& file, const char* type);

    long resourceID;
    cairo_surface_t* surface;
    CCoord width;
    CCoord height;
    std::string path;
};
