// gtest first: Xlib's macros (None) would break its templates.
#include <gtest/gtest.h>

#include "XGesture.h"

#include <chrono>
#include <thread>

namespace rtas {

namespace {
// Bounds each single waitFor call, not a whole gesture, which may wait many times.
const auto kPatience = std::chrono::seconds(5);
}

Hand::Hand(const std::string& name, Window window, const std::atomic<long>& idles)
    : display(XOpenDisplay(name.c_str())), user(display), window(window), idles(idles)
{
}

Hand::~Hand()
{
    // Without a connection nothing was pressed, and XCloseDisplay must not be given a null
    // display.
    if (!display)
        return;
    // Sent straight through user, since release() would erase from the set being walked.
    for (unsigned int b : buttons)
        user.button(b, false);
    for (KeySym k : keys)
        user.key(k, false);
    user.sync();
    XCloseDisplay(display);
}

void Hand::moveTo(int x, int y)
{
    user.moveTo(window, x, y);
    user.sync();
}

void Hand::press(unsigned int button)
{
    user.button(button, true);
    buttons.insert(button);
    user.sync();
}

void Hand::release(unsigned int button)
{
    user.button(button, false);
    buttons.erase(button);
    user.sync();
}

void Hand::key(KeySym sym, bool down)
{
    user.key(sym, down);
    if (down)
        keys.insert(sym);
    else
        keys.erase(sym);
    user.sync();
}

bool Hand::waitFor(const std::function<bool()>& cond)
{
    const auto end = std::chrono::steady_clock::now() + kPatience;
    // A condition that already holds returns true at once, without a sleep.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool Hand::waitForIdles(long n)
{
    user.sync();
    // An idle may be under way here and have missed the events. If the count is 7, that idle ends
    // as 8 and the next, a full one, as 9, so the default n of 2 covers one full idle.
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
            // The inner scope destroys the hand, and so lets go of what it still holds, before
            // done is set and while the other thread still idles.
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
