#pragma once

// A user's hand on the pointer and keys of an X server, on a thread and a
// connection of its own, as another program's user is: the older kit's
// controls read the pointer in a loop of their own inside the user-interface
// thread's idle, so a gesture has to go on while that thread is busy there.

#include "tests/gui/XUser.h"

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>

namespace rtas {

class Hand {
public:
    // window: the top-level window whose coordinates moveTo takes.
    Hand(const std::string& display, Window window, const std::atomic<long>& idles);
    // Lets go of every button and key still held, so that no loop is left waiting.
    ~Hand();

    bool connected() const { return display != nullptr; }
    void moveTo(int x, int y);
    void press(unsigned int button = 1);
    void release(unsigned int button = 1);
    void key(KeySym sym, bool down);
    // Polls cond every millisecond for at most 5 s; false when it never held.
    bool waitFor(const std::function<bool()>& cond);
    // Returns once the user-interface thread has finished n idles after
    // everything sent so far reached the server; false after 5 s.
    bool waitForIdles(long n = 2);

private:
    Display* display;
    kit::XUser user;
    Window window;
    const std::atomic<long>& idles;
    std::set<unsigned int> buttons;
    std::set<KeySym> keys;
};

// Runs gesture on a thread of its own while this thread calls idle every
// millisecond, as a host idles its plug-in windows, until the gesture is
// done; then a few more idles take in what is left of its events.
void perform(const std::string& display, Window window, const std::function<void()>& idle,
             const std::function<void(Hand&)>& gesture);

}  // namespace rtas
