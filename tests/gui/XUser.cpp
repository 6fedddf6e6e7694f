/*
 * Turns a simulated user's actions into fake input at the X server and turns window or cairo
 * contents into plain pixel vectors that can be compared or saved. Clicks and drags are built from
 * act(), which sends the events, waits until the server has handled them, and then lets the
 * caller's settle function take them in. Pixels from a window and from a surface come out in the
 * same row order and 24-bit form, so pixelDifference can compare them directly.
 */
#include "XUser.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <cstdio>

namespace kit {

bool XUser::hasXTest() const
{
    int event, error, major, minor;
    return XTestQueryExtension(display, &event, &error, &major, &minor);
}

void XUser::moveTo(Window window, int x, int y)
{
    int rx = 0, ry = 0;
    Window child;
    // XTest moves the pointer in root window coordinates. For a window at (40, 60), the point (41,
    // -14) becomes (81, 46); points outside the window are allowed.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, 0);
}

void XUser::button(unsigned int number, bool down)
{
    XTestFakeButtonEvent(display, number, down ? True : False, 0);
}

void XUser::key(KeySym sym, bool down)
{
    // Keycodes depend on the server's keyboard map, so the symbol is looked up at each call.
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, 0);
}

void XUser::sync()
{
    XSync(display, False);
}

void XUser::act(const std::function<void()>& events, const std::function<void()>& settle)
{
    events();
    sync();
    settle();
}

void XUser::click(Window window, int x, int y, const std::function<void()>& settle, unsigned int number,
                  const std::vector<KeySym>& keys)
{
    // The keys go down before the button and come up after it, so both the press and the release
    // carry the modifiers. Settling in between lets the press be handled before the release is
    // sent.
    act(
        [&] {
            for (KeySym k : keys)
                key(k, true);
            moveTo(window, x, y);
            button(number, true);
        },
        settle);
    act(
        [&] {
            button(number, false);
            for (KeySym k : keys)
                key(k, false);
        },
        settle);
}

void XUser::drag(Window window, int x, int y, int toX, int toY, const std::function<void()>& settle, int steps)
{
    act(
        [&] {
            moveTo(window, x, y);
            button(1, true);
        },
        settle);
    // Multiplying before dividing makes the last step land exactly on the target: from 10 to 21 in
    // 5 steps gives 12, 14, 16, 18, 21.
    for (int s = 1; s <= steps; ++s)
        act([&] { moveTo(window, x + (toX - x) * s / steps, y + (toY - y) * s / steps); }, settle);
    act([&] { button(1, false); }, settle);
}

std::vector<std::uint32_t> XUser::pixels(Window window, int width, int height)
{
    XSync(display, False);
    std::vector<std::uint32_t> out;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xffffffu);
    XDestroyImage(image);
    return out;
}

std::vector<std::uint32_t> surfacePixels(cairo_surface_t* s)
{
    // Cairo may hold back drawing; the flush completes it before the memory is read.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    std::vector<std::uint32_t> out;
    // The stride counts bytes and may exceed four times the width, so the row is found in bytes
    // before the pixel is indexed. The mask drops the top byte, which is not colour.
    for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
            out.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu);
    return out;
}

std::string pixelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width)
{
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " pixels";
    std::size_t count = 0, first = 0;
    // count++ is reached only for a differing pixel, so `first` is set at the first one and then
    // kept.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && count++ == 0)
            first = i;
    if (!count)
        return "";
    char text[128];
    // An index splits into column and row: 1040 at width 517 is printed as 6,2.
    std::snprintf(text, sizeof text, "%zu pixels differ, first at %zu,%zu", count, first % width, first / width);
    return text;
}

bool writePng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& path)
{
    // The copy below indexes by width and height, so a vector of another size is refused first.
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(s))[x] =
                pixels[static_cast<std::size_t>(y * width + x)];
    // Tells cairo that the pixels were changed directly, behind its own drawing calls.
    cairo_surface_mark_dirty(s);
    const bool written = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return written;
}

}  // namespace kit
