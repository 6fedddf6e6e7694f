#pragma once

#include "platform/gui/PlatformFrame.h"

typedef struct _XDisplay Display;

// A frame's home in an X11 child window of the host's window, on a Display
// connection of its own, so that the host's connection and its error handler
// are never touched. The back buffer is copied to the window after each
// redraw and on exposure, so the window never shows a half-drawn frame.
class X11PlatformFrame : public PlatformFrame {
public:
    // parent: the host's window id, as the host passed it through a pointer.
    X11PlatformFrame(void* parent, CCoord width, CCoord height);
    ~X11PlatformFrame() override;

    void processEvents(CFrame& frame) override;
    void present(const CRect& area) override;
    bool isOnScreen() const override { return exposed; }
#if LOWTIDE_OLD_KIT
    // Asks the server, on the frame's own connection.
    bool readPointer(CPoint& where, long& buttons) override;
#endif

    // The child window's id; 0 when there is none.
    unsigned long getWindow() const { return window; }
    Display* getDisplay() const { return display; }

    // The kit's button and modifier bits of an X11 event state, with the
    // server's mapping of Alt and Super.
    long buttonsOf(unsigned int state) const;
    // The kit's bit of X11 button number, 0 for the wheel and others.
    static long buttonBit(unsigned int button);

private:
    void findModifierMasks();

    Display* display;
    unsigned long window;
    void* visual;  // the parent's Visual
    // Copies go straight from the back buffer where the window's pixels are
    // 24-bit red, green and blue like the back buffer's; cairo converts for
    // any other visual.
    void* gc;
    void* image;
    cairo_surface_t* windowSurface;
    CCoord width;
    CCoord height;
    bool exposed;
    CRect pendingExposure;
    unsigned int altMask;
    unsigned int superMask;
};
