/*
 * Connects a frame to a child window that it creates inside the host's window. The constructor
 * opens the connection, makes the window and picks one of two ways to copy the back buffer: an
 * XImage directly over its memory, or cairo. A step that fails leaves display, window or the
 * drawing objects at null, which the other methods check before use. processEvents turns queued X
 * events into calls on the frame and collects exposed areas in pendingExposure; present later
 * copies them along with what the frame redrew, and copies nothing until an Expose has set
 * exposed.
 */
#include "platform/gui/X11PlatformFrame.h"

#include "platform/gui/CButton.h"
#include "platform/gui/CFrame.h"

#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <cstdint>

namespace {

// Errors on our own connection (the host may destroy its window before it
// closes the editor) are dropped here rather than reaching the process-wide
// handler, which would end the host.
Bool ignoreError(Display*, XErrorEvent*, xError*)
{
    return False;
}

}  // namespace

X11PlatformFrame::X11PlatformFrame(void* parent, CCoord width, CCoord height)
    : PlatformFrame(width, height),
      display(nullptr),
      window(0),
      visual(nullptr),
      gc(nullptr),
      image(nullptr),
      windowSurface(nullptr),
      width(width),
      height(height),
      exposed(false),
      altMask(Mod1Mask),
      superMask(Mod4Mask)
{
    const Window parentWindow = static_cast<Window>(reinterpret_cast<std::uintptr_t>(parent));
    if (!parentWindow || width <= 0 || height <= 0 || !getBackBuffer())
        return;
    display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // X error codes fit in one byte and 0 means success, so 1 to 255 covers them. The hooks must
    // be in place before the first request that names the host's window, which may already be
    // gone.
    for (int code = 1; code < 256; ++code)
        XESetWireToError(display, code, ignoreError);

    XWindowAttributes parentAttributes;
    if (!XGetWindowAttributes(display, parentWindow, &parentAttributes))
        return;
    visual = parentAttributes.visual;

    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;  // the back buffer paints every pixel
    attributes.border_pixel = 0;
    attributes.colormap = parentAttributes.colormap;
    attributes.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                           parentAttributes.depth, InputOutput, parentAttributes.visual,
                           CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attributes);
    // An error (a parent of another visual class) shows up at the next round
    // trip; a window that did not come into being is worth nothing.
    XSync(display, False);
    // XCreateWindow picks the id on this side and returns it even when the server refuses the
    // window, so only a successful query proves that it exists.
    XWindowAttributes own;
    if (!window || !XGetWindowAttributes(display, window, &own)) {
        window = 0;
        return;
    }
    findModifierMasks();
    XMapWindow(display, window);

    Visual* v = parentAttributes.visual;
    cairo_surface_t* buffer = getBackBuffer();
    // Depth 32 windows (compositing hosts) read the unused byte as alpha:
    // cairo fills it in on its own path.
    if (parentAttributes.depth == 24 && v->red_mask == 0xff0000
        && v->green_mask == 0xff00 && v->blue_mask == 0xff) {
        cairo_surface_flush(buffer);
        // The image does not copy the pixels: it points into the back buffer and uses cairo's row
        // stride, so later drawing shows up in it without a new image.
        XImage* direct = XCreateImage(display, v, static_cast<unsigned>(parentAttributes.depth), ZPixmap, 0,
                                      reinterpret_cast<char*>(cairo_image_surface_get_data(buffer)),
                                      static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                      cairo_image_surface_get_stride(buffer));
        // A server may store depth 24 in 3 bytes per pixel, which does not fit cairo's 4. The data
        // pointer is cleared first because XDestroyImage would free memory that belongs to cairo.
        if (direct && direct->bits_per_pixel != 32) {
            direct->data = nullptr;
            XDestroyImage(direct);
            direct = nullptr;
        }
        if (direct) {
            // The back buffer's pixels are 32-bit words in this machine's order.
            const std::uint32_t probe = 1;
            // XCreateImage assumed the server's byte order. The first byte of probe is 1 on a
            // little-endian machine, which gives LSBFirst; XPutImage then swaps bytes if the
            // server differs.
            direct->byte_order = *reinterpret_cast<const unsigned char*>(&probe) ? LSBFirst : MSBFirst;
            image = direct;
            gc = XCreateGC(display, window, 0, nullptr);
        }
    }
    if (!image) {
        windowSurface = cairo_xlib_surface_create(display, window, v, static_cast<int>(width), static_cast<int>(height));
        // cairo reports failure through an error surface rather than null, hence the status check
        // and the destroy.
        if (cairo_surface_status(windowSurface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(windowSurface);
            windowSurface = nullptr;
        }
    }
    XFlush(display);
}

X11PlatformFrame::~X11PlatformFrame()
{
    if (windowSurface)
        cairo_surface_destroy(windowSurface);
    if (image) {
        XImage* direct = static_cast<XImage*>(image);
        direct->data = nullptr;  // the back buffer's, not ours
        XDestroyImage(direct);
    }
    if (gc)
        XFreeGC(display, static_cast<GC>(gc));
    if (display) {
        if (window)
            XDestroyWindow(display, window);
        // Brings in the errors of the last requests, such as one about a window already destroyed,
        // while ignoreError is still installed.
        XSync(display, False);
        XCloseDisplay(display);
    }
}

void X11PlatformFrame::findModifierMasks()
{
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return;
    unsigned int alt = 0;
    unsigned int super = 0;
    // Each modifier has max_keypermod slots, a zero code marking an empty one. Bit numbers equal
    // the map indexes: Super on Mod4, index 6, gives 1 << 6 = 64, which is Mod4Mask. With 4 slots
    // per modifier, its keys are entries 24 to 27.
    for (int modifier = Mod1MapIndex; modifier <= Mod5MapIndex; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
            if (!code)
                continue;
            const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
            if (sym == XK_Alt_L || sym == XK_Alt_R)
                alt |= 1u << modifier;
            else if (sym == XK_Super_L || sym == XK_Super_R)
                super |= 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    if (alt)
        altMask = alt;
    if (super)
        superMask = super;
}

long X11PlatformFrame::buttonBit(unsigned int button)
{
    switch (button) {
    case Button1:
        return kLButton;
    case Button2:
        return kMButton;
    case Button3:
        return kRButton;
    default:
        return 0;
    }
}

long X11PlatformFrame::buttonsOf(unsigned int state) const
{
    long buttons = 0;
    if (state & Button1Mask)
        buttons |= kLButton;
    if (state & Button2Mask)
        buttons |= kMButton;
    if (state & Button3Mask)
        buttons |= kRButton;
    if (state & ShiftMask)
        buttons |= kShift;
    if (state & ControlMask)
        buttons |= kControl;
    if (state & altMask)
        buttons |= kAlt;
    if (state & superMask)
        buttons |= kApple;
    return buttons;
}

#if LOWTIDE_OLD_KIT
bool X11PlatformFrame::readPointer(CPoint& where, long& buttons)
{
    buttons = 0;
    if (!display || !window)
        return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    // Left at 0 when the request fails (a window the host has just destroyed):
    // no button held, so a control's loop ends.
    unsigned int mask = 0;
    const Bool sameScreen = XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    buttons = buttonsOf(mask);
    // With the pointer on another screen there is no position relative to the window, yet the
    // buttons read are still passed on.
    if (!sameScreen)
        return false;
    where = CPoint(x, y);
    return true;
}
#endif

void X11PlatformFrame::processEvents(CFrame& frame)
{
    if (!display)
        return;
    const long buttonMask = kLButton | kMButton | kRButton;
    // XPending keeps XNextEvent from blocking the host. window is tested each time round, as a
    // DestroyNotify inside the loop sets it to 0.
    while (window && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.xany.window != window)
            continue;
        switch (event.type) {
        case Expose:
            pendingExposure.unite(CRect(event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                        event.xexpose.y + event.xexpose.height));
            exposed = true;
            break;
        case ButtonPress: {
            // The state in an X button event is the one from just before it. Its button bits are
            // replaced by the changed button and the modifiers kept: a right press with Shift and
            // the left button held gives kShift | kRButton.
            const long bit = buttonBit(event.xbutton.button);
            if (bit)
                frame.platformOnMouseDown(CPoint(event.xbutton.x, event.xbutton.y),
                                          (buttonsOf(event.xbutton.state) & ~buttonMask) | bit, bit);
            break;
        }
        case ButtonRelease: {
            const long bit = buttonBit(event.xbutton.button);
            if (bit)
                frame.platformOnMouseUp(CPoint(event.xbutton.x, event.xbutton.y),
                                        (buttonsOf(event.xbutton.state) & ~buttonMask) | bit, bit);
            break;
        }
        case MotionNotify: {
            // Only the latest position of a run of moves matters.
            XEvent next;
            // Only a move directly followed by another is skipped: from moves to x = 10, 11 and 12
            // and then a press, the frame gets 12 and the press, in that order.
            if (XPending(display)) {
                XPeekEvent(display, &next);
                if (next.type == MotionNotify && next.xmotion.window == window)
                    break;
            }
            frame.platformOnMouseMoved(CPoint(event.xmotion.x, event.xmotion.y), buttonsOf(event.xmotion.state));
            break;
        }
        case UnmapNotify:
            exposed = false;
            break;
        case DestroyNotify:
            // Gone with the host's window: nothing more to draw or destroy.
            window = 0;
            exposed = false;
            break;
        default:
            break;
        }
    }
}

void X11PlatformFrame::present(const CRect& area)
{
    if ((!windowSurface && !image) || !window || !exposed)
        return;
    // Exposed areas stay pending until the checks above pass. In a 400 by 300 window, a union of
    // (390, 290, 420, 310) is cut to (390, 290, 400, 300).
    CRect dirty = pendingExposure;
    dirty.unite(area);
    pendingExposure = CRect();
    dirty.bound(CRect(0, 0, width, height));
    if (dirty.isEmpty())
        return;
    if (image) {
        cairo_surface_flush(getBackBuffer());
        XPutImage(display, window, static_cast<GC>(gc), static_cast<XImage*>(image), static_cast<int>(dirty.left),
                  static_cast<int>(dirty.top), static_cast<int>(dirty.left), static_cast<int>(dirty.top),
                  static_cast<unsigned>(dirty.width()), static_cast<unsigned>(dirty.height()));
    } else {
        cairo_t* cr = cairo_create(windowSurface);
        // SOURCE replaces the window's pixels, alpha included, instead of blending over them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, getBackBuffer(), 0, 0);
        cairo_rectangle(cr, dirty.left, dirty.top, dirty.width(), dirty.height());
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(windowSurface);
    }
    // No reply is awaited here, so without the flush the copy could sit in Xlib's buffer until the
    // next event check.
    XFlush(display);
}
