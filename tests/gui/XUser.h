#pragma once

// A user at an X server, for tests: moves the pointer and presses buttons
// and keys through the XTest extension, as the server then reports them to
// every client, and reads back what windows show.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace kit {

class XUser {
public:
    // On a connection of the test's own.
    explicit XUser(Display* display) : display(display) {}

    bool hasXTest() const;
    // To (x, y) of window.
    void moveTo(Window window, int x, int y);
    void button(unsigned int number, bool down);
    void key(KeySym sym, bool down);
    // Returns once the server has handled everything sent so far.
    void sync();

    // What the user does in `events`, sent to the server, then `settle`: what
    // the host does to take it in (the editor's idles).
    void act(const std::function<void()>& events, const std::function<void()>& settle);
    // Button `number` pressed and released at (x, y) of window, with `keys` held.
    void click(Window window, int x, int y, const std::function<void()>& settle, unsigned int number = 1,
               const std::vector<KeySym>& keys = {});
    // Button 1 pressed at (x, y) of window, moved to (toX, toY) in `steps` even
    // steps, settled after each, and released there.
    void drag(Window window, int x, int y, int toX, int toY, const std::function<void()>& settle, int steps = 5);

    // 0xRRGGBB of the window's pixels, its child windows included, row by
    // row; empty when they cannot be read.
    std::vector<std::uint32_t> pixels(Window window, int width, int height);

private:
    Display* display;
};

// 0xRRGGBB of an image surface's pixels, row by row.
std::vector<std::uint32_t> surfacePixels(cairo_surface_t* surface);
// Empty when a and b are equal; otherwise how many pixels differ and the first.
std::string pixelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width);
// Keeps pixels for a person to look at; true when the file was written.
bool writePng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& path);

}  // namespace kit
