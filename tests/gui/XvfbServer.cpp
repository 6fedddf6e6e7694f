/*
 * The constructor forks an Xvfb child that writes its display number into a pipe, reads it up to
 * the newline and exports it as DISPLAY; if no number comes, `why` holds the reason. The
 * destructor ends the child and reaps it.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kit {

XvfbServer::XvfbServer()
{
    int fds[2];
    if (pipe(fds) != 0) {
        why = "pipe failed";
        return;
    }
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, 1);
            dup2(quiet, 2);
        }
        const std::string fd = std::to_string(fds[1]);
        // -displayfd: the server takes the first free display and writes its number.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        // Reached only if execlp fails. _exit skips the exit handlers and stdio buffers copied
        // from the test program.
        _exit(127);
    }
    // With this end left open, the death of the child would give no end of file, and poll would
    // wait out its full timeout.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        why = "fork failed";
        return;
    }
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    // Bounded: a server that does not come up within 20 s fails the tests.
    while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
        char buffer[16];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    const std::string::size_type end = number.find('\n');
    if (end == std::string::npos || end == 0) {
        why = "Xvfb did not report a display (is the xvfb package installed?)";
        return;
    }
    // "99\n" becomes ":99".
    display = ":" + number.substr(0, end);
    setenv("DISPLAY", display.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace kit
