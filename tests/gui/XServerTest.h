#pragma once

#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace kit {

// A suite of tests in an X server of its own, started before the suite's
// first test and ended after its last; each test gets a connection to it.
class XServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new XvfbServer; }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    // The test's own connection, or a failure.
    void connect()
    {
        ASSERT_TRUE(server && server->running()) << server->failure();
        display = XOpenDisplay(server->name().c_str());
        ASSERT_NE(display, nullptr);
    }
    // A top-level window as a host makes one for an editor, mapped; away
    // from the screen's edge, so that drags can leave it upwards.
    Window mapHostWindow(unsigned int width = 600, unsigned int height = 300)
    {
        Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 60, width, height, 0, 0, 0x202020);
        XSelectInput(display, w, StructureNotifyMask);
        XMapWindow(display, w);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify)
                break;
        }
        return w;
    }
    // How many child windows `window` has: an editor opened in it makes one.
    int children(Window window) const
    {
        Window root, parent, *list = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &parent, &list, &count);
        if (list)
            XFree(list);
        return static_cast<int>(count);
    }
    // idle every `periodMs` milliseconds, as a host idles an editor, until
    // cond holds; false after 10 s.
    static bool idleUntil(const std::function<void()>& idle, const std::function<bool()>& cond, int periodMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            idle();
            if (cond())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
        }
        return false;
    }
    void disconnect()
    {
        if (display)
            XCloseDisplay(display);
        display = nullptr;
    }

    static XvfbServer* server;
    Display* display = nullptr;
};

inline XvfbServer* XServerTest::server = nullptr;

}  // namespace kit
