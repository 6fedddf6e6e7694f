#pragma once

// An X server of the test's own: Xvfb on a display number it picks itself
// (as xvfb-run -a does), with a 24-bit screen. DISPLAY points to it while it runs.

#include <string>
#include <sys/types.h>

namespace kit {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    bool running() const { return pid > 0 && !display.empty(); }
    const std::string& name() const { return display; }
    const std::string& failure() const { return why; }

private:
    pid_t pid = -1;
    std::string display;
    std::string why;
};

}  // namespace kit
