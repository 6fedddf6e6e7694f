/*
 * Turns the signals into a flag that callers poll through interrupted(); the handler only stores
 * to a sig_atomic_t, because little else is allowed there.
 */
#include "host/Interrupts.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t caught = 0;

void onInterrupt(int)
{
    caught = 1;
}

}  // namespace

void catchInterrupts()
{
    caught = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
}

bool interrupted()
{
    return caught != 0;
}
