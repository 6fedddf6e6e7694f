#pragma once

#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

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
