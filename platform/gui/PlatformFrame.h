#pragma once

#include "platform/gui/CRect.h"

typedef struct _cairo_surface cairo_surface_t;
class CFrame;

// Where a frame lives. The frame draws into the back buffer, an image of its
// own size; a home shows the back buffer and brings native events to the
// frame. This base is the offscreen home: it shows nothing and has no events.
// Other homes (an X11 child window; a view of the host's toolkit) derive from
// it and are chosen by create().
class PlatformFrame {
public:
    // The home for a frame inside the host's systemWindow: an X11 child
    // window of the window id a Linux host passes, offscreen without one; in
    // a kit built with the Cocoa home, a subview when it is an NSView.
    static PlatformFrame* create(void* systemWindow, CCoord width, CCoord height);

    PlatformFrame(CCoord width, CCoord height);
    virtual ~PlatformFrame();

    // Opaque RGB, 8 bits per channel; null when it could not be made.
    cairo_surface_t* getBackBuffer() const { return backBuffer; }

    // Hands the pending native events to the frame and returns when none is left.
    virtual void processEvents(CFrame&) {}
    // The frame has drawn area of the back buffer anew (frame coordinates).
    virtual void present(const CRect&) {}
    // Whether anything the frame draws can be seen yet.
    virtual bool isOnScreen() const { return false; }
#if LOWTIDE_OLD_KIT
    // The mouse as it is now, for the older kit's controls that follow it:
    // the buttons and modifiers held, and where the pointer is in frame
    // coordinates. False when the position cannot be read (where is then
    // left alone); buttons is 0 when there is no mouse at all, as offscreen.
    virtual bool readPointer(CPoint& where, long& buttons)
    {
        (void)where;
        buttons = 0;
        return false;
    }
#endif

private:
    PlatformFrame(const PlatformFrame&) = delete;
    PlatformFrame& operator=(const PlatformFrame&) = delete;

    cairo_surface_t* backBuffer;
};
