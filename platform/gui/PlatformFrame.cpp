#include "platform/gui/PlatformFrame.h"

#include "platform/gui/X11PlatformFrame.h"
#if LOWTIDE_KIT_COCOA
#include "platform/gui/CocoaPlatformFrame.h"
#endif

#include <cairo.h>

PlatformFrame* PlatformFrame::create(void* systemWindow, CCoord width, CCoord height)
{
    if (!systemWindow)
        return new PlatformFrame(width, height);
#if LOWTIDE_KIT_COCOA
    // The Audio Unit's view opens the editor in itself; a Linux host passes
    // an X11 window id to the same build.
    if (CocoaPlatformFrame::isView(systemWindow))
        return new CocoaPlatformFrame(systemWindow, width, height);
#endif
    return new X11PlatformFrame(systemWindow, width, height);
}

PlatformFrame::PlatformFrame(CCoord width, CCoord height) : backBuffer(nullptr)
{
    // A surface of zero size is valid for cairo; nothing draws into it.
    const int w = width > 0 ? static_cast<int>(width) : 0;
    const int h = height > 0 ? static_cast<int>(height) : 0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        backBuffer = s;
    else
        cairo_surface_destroy(s);
}

PlatformFrame::~PlatformFrame()
{
    if (backBuffer)
        cairo_surface_destroy(backBuffer);
}
