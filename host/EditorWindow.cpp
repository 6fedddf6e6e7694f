/*
 * Wraps one Xlib connection and one top-level window on it, from opening through events to a
 * screenshot. create() must succeed before the rest does anything useful: the other methods check
 * the display pointer and return early while it is null. Closing is a flag, not an action: show()
 * and handleEvents() set it when the window is destroyed or its close button is pressed, and the
 * caller learns of it from handleEvents() returning false. The window and connection themselves go
 * only in destroy(), which the destructor and a repeated create() also run.
 */
#include "host/EditorWindow.h"

#include "host/ScreenshotFile.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>

namespace {

// A plug-in's mistakes on its own connection, or a window that went away
// under us, are no reason to end the host: Xlib's default handler would.
int keepGoing(Display*, XErrorEvent*)
{
    return 0;
}

// Where a channel's bits sit in a pixel of a true-colour visual, as 0..255.
unsigned channel(unsigned long pixel, unsigned long mask)
{
    // Without a set bit in the mask, the loop below would never find one to stop at.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    // The largest value the field can hold, so that any width scales to 255: mask 0xf800 gives
    // shift 11 and top 31, and a field of 16 becomes 16 * 255 / 31 = 131.
    const unsigned long top = mask >> shift;
    return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

EditorWindow::~EditorWindow()
{
    destroy();
}

bool EditorWindow::create(const std::string& title, int width, int height, std::string& error)
{
    destroy();
    display = XOpenDisplay(nullptr);
    if (!display) {
        error = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    // Xlib keeps one error handler for the whole process, not one for each display.
    XSetErrorHandler(keepGoing);
    w = width;
    h = height;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(w),
                                 static_cast<unsigned>(h), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, title.c_str());
    XClassHint* hint = XAllocClassHint();
    if (hint) {
        hint->res_name = const_cast<char*>("lowtide-host");
        hint->res_class = const_cast<char*>("Lowtide-host");
        XSetClassHint(display, window, hint);
        XFree(hint);
    }
    Atom protocol = XInternAtom(display, "WM_DELETE_WINDOW", False);
    deleteAtom = protocol;
    // Asks for a ClientMessage when the user closes the window, which handleEvents() recognises by
    // deleteAtom.
    XSetWMProtocols(display, window, &protocol, 1);
    // MapNotify and DestroyNotify arrive only with this mask; show() would wait for ever without
    // it.
    XSelectInput(display, window, StructureNotifyMask);
    // Sets the size hints while the window is still unmapped, so they hold from its first
    // appearance.
    resize(w, h);
    closing = false;
    return true;
}

void EditorWindow::destroy()
{
    if (!display)
        return;
    // Zero when handleEvents() has already seen the window destroyed.
    if (window)
        XDestroyWindow(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    display = nullptr;
    window = 0;
}

void EditorWindow::resize(int width, int height)
{
    if (!display || width <= 0 || height <= 0)
        return;
    w = width;
    h = height;
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        // An editor has the size it asks for; the window manager should not offer another.
        hints->flags = PMinSize | PMaxSize;
        hints->min_width = hints->max_width = w;
        hints->min_height = hints->max_height = h;
        XSetWMNormalHints(display, window, hints);
        XFree(hints);
    }
    XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XFlush(display);
}

void EditorWindow::show()
{
    if (!display)
        return;
    XMapWindow(display, window);
    // Takes only this window's structure events from the queue, so a close request that comes
    // meanwhile stays there for handleEvents().
    for (XEvent e;;) {
        XWindowEvent(display, window, StructureNotifyMask, &e);
        if (e.type == MapNotify)
            break;
        if (e.type == DestroyNotify) {
            closing = true;
            break;
        }
    }
}

int EditorWindow::connection() const
{
    return display ? ConnectionNumber(display) : -1;
}

bool EditorWindow::handleEvents()
{
    if (!display)
        return false;
    // XPending does not block, so this drains what is there and returns.
    while (XPending(display)) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == ClientMessage && e.xclient.window == window &&
            static_cast<unsigned long>(e.xclient.data.l[0]) == deleteAtom)
            closing = true;
        else if (e.type == DestroyNotify && e.xdestroywindow.window == window) {
            // Forgetting the id keeps destroy() from destroying the window twice and makes
            // writePng() refuse.
            window = 0;
            closing = true;
        }
    }
    return !closing;
}

bool EditorWindow::writePng(const std::string& path, std::string& error)
{
    if (!display || !window) {
        error = "the window is gone";
        return false;
    }
    // Lets the server finish this connection's earlier requests before the pixels are read.
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (!image) {
        error = "cannot read the window's pixels (is it on the screen?)";
        return false;
    }
    const bool written = writeScreenshotPng(
        w, h,
        [image](int x, int y) {
            const unsigned long p = XGetPixel(image, x, y);
            return static_cast<std::uint32_t>((channel(p, image->red_mask) << 16)
                                              | (channel(p, image->green_mask) << 8) | channel(p, image->blue_mask));
        },
        path, error);
    XDestroyImage(image);
    return written;
}
