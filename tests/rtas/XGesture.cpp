// gtest first: Xlib's macros (None) would break its templates.
#include <gtest/gtest.h>

#include "XGesture.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace rtas {

namespace {
const auto kPatience = std::chrono::seconds(5);
}

Hand::Hand(const std::string& name, Window window, const std::atomic<long>& idles)
    : display(XOpenDisplay(name.c_str())), window(window), idles(idles)
{
}

Hand::~Hand()
{
    if (!display)
        return;
    for (unsigned int b : buttons)
        XTestFakeButtonEvent(display, b, False, 0);
    for (KeySym k : keys)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), False, 0);
    XSync(display, False);
    XCloseDisplay(display);
}

void Hand::moveTo(int x, int y)
{
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    moveToScreen(rx, ry);
}

void Hand::moveToScreen(int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
    XSync(display, False);
}

void Hand::press(unsigned int button)
{
    XTestFakeButtonEvent(display, button, True, 0);
    buttons.insert(button);
    XSync(display, False);
}

void Hand::release(unsigned int button)
{
    XTestFakeButtonEvent(display, button, False, 0);
    buttons.erase(button);
    XSync(display, False);
}

void Hand::key(KeySym sym, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, 0);
    if (down)
        keys.insert(sym);
    else
        keys.erase(sym);
    XSync(display, False);
}

bool Hand::waitFor(const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Hand::waitForIdles(long n)
{
    XSync(display, False);
    const long start = idles.load();
    return waitFor([&] { return idles.load() >= start + n; });
}

void perform(const std::string& display, Window window, const std::function<void()>& idle,
             const std::function<void(Hand&)>& gesture)
{
    std::atomic<long> idles(0);
    std::atomic<bool> done(false);
    std::thread user([&] {
        {
            Hand hand(display, window, idles);
            EXPECT_TRUE(hand.connected());
            if (hand.connected())
                gesture(hand);
        }
        done.store(true);
    });
    while (!done.load()) {
        idle();
        idles.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    user.join();
    for (int i = 0; i < 3; ++i) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace rtas
