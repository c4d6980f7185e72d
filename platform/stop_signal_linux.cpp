// Stop requests on Linux: SIGINT, SIGTERM, SIGHUP, and a SIGFPE that another process sent.
//
// Output to a file or a pipe is held in stdio's buffer until the end of the run, so a
// signal that ended the process at once would lose the banner and the verdict printed
// seconds before. Flushing from the handler is not safe (the signal may come in the
// middle of stdio's own work), so the handler only notes the signal, and the run acts
// on it at its next stop point (one every pair in the timed loop, one between the
// phases, one at the end): it flushes what is pending there and ends by the same
// signal, with its default action, so that the shell sees what it sent.
#include "internal/stop_signal_linux.h"

#include <csignal>
#include <cstdlib>
#include <signal.h>

#include "platform/platform.h"

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t requested;  // the signal that asked to stop, 0 for none
volatile sig_atomic_t deferring;  // a run is going on and acts at its stop points

// The signal's default action, from a handler too: there the signal is blocked until
// the handler returns, and then ends the process.
void end_by_default_action(int signal_number)
{
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void on_stop_signal(int signal_number)
{
    stop_signal_request(signal_number);
}

}  // namespace

void stop_signal_request(int signal_number)
{
    // A second request while the first waits (the run may be stuck in a write to a pipe
    // nobody reads) ends the process at once, as does one outside a run.
    if (!deferring || requested != 0) {
        end_by_default_action(signal_number);
        return;
    }
    requested = signal_number;
}

void platform_stop_requests_open()
{
    for (int signal_number : STOP_SIGNALS) {
        struct sigaction old = {};
        sigaction(signal_number, nullptr, &old);
        // Ignored when the run began (nohup, a background job of a script): stays so.
        if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = on_stop_signal;
        action.sa_flags = SA_RESTART;  // a write that the signal interrupts goes on, not fails
        sigemptyset(&action.sa_mask);
        sigaction(signal_number, &action, nullptr);
    }
    deferring = 1;
}

void platform_stop_point()
{
    const int signal_number = requested;
    if (signal_number == 0) return;
    platform_console_flush();
    if (signal_number == SIGFPE) {
        platform_error_write(
            "dravolin: stopped by a SIGFPE signal sent from outside; no floating-point fault "
            "occurred.\n");
    }
    end_by_default_action(signal_number);
    std::_Exit(128 + signal_number);  // not reached: each of these signals ends the process
}

void platform_stop_requests_close()
{
    deferring = 0;  // from here a request ends the process at once: nothing is pending
    platform_stop_point();
}
