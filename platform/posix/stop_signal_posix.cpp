// Stop requests through POSIX signals: SIGINT, SIGTERM, SIGHUP, SIGXCPU, and a SIGFPE that
// another process sent.
//
// Output to a file or a pipe is held in stdio's buffer until the end of the run, so a
// signal that ended the process at once would lose the banner and the verdict printed
// seconds before. Flushing from the handler is not safe (the signal may come in the
// middle of stdio's own work), so the handler only notes the signal, and the run acts
// on it at its next stop point (one after every transform of the timed loop, one
// between the phases, one at the end): it flushes what is pending there and ends by the
// same signal, with its default action, so that the shell sees what it sent.
//
// One request often arrives as two signals: `timeout` sends SIGTERM to the program and
// at once to its process group, and a terminal's Ctrl+C reaches every process of the
// foreground group. A second signal within a second of the first is the same request.
// Only one that finds the first still unanswered a second later ends the process at
// once: the run is stuck (in a write to a pipe that nobody reads) and its user insists.
//
// SIGXCPU (a soft limit on processor time) asks to stop in the same way. SIGPIPE keeps
// its default: a program whose reader has gone ends quietly, as a pipeline expects.
// SIGXFSZ is ignored, so that a write past a file-size limit fails like one to a full
// disk and the run reports it instead of vanishing.
#include "stop_signal_posix.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <signal.h>
#include <time.h>

#include "platform/platform.h"

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU};

// How long a noted request may go unanswered before another signal ends the process at
// once. The run reaches a stop point after every transform (well under a millisecond on a
// current machine, seconds on the slowest emulator): only a stuck run waits this long.
constexpr int64_t UNANSWERED_MS = 1000;

volatile sig_atomic_t requested;     // the signal that asked to stop, 0 for none
volatile sig_atomic_t requested_at;  // when, in ms since the requests were opened
volatile sig_atomic_t deferring;     // a run is going on and acts at its stop points
int64_t opened_at_ms;                // the steady clock when the requests were opened

// Milliseconds of the steady clock. Async-signal-safe.
int64_t steady_ms()
{
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Milliseconds since the requests were opened, saturating in the type a handler may
// store (a run would have to last 24 days to reach it).
sig_atomic_t ms_since_open()
{
    const int64_t ms = steady_ms() - opened_at_ms;
    return static_cast<sig_atomic_t>(ms < 0 ? 0 : ms > INT32_MAX ? INT32_MAX : ms);
}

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
    if (!deferring) {
        end_by_default_action(signal_number);  // outside a run nothing is pending
        return;
    }
    const sig_atomic_t now_ms = ms_since_open();
    if (requested == 0) {
        requested_at = now_ms;
        requested = signal_number;
        return;
    }
    // The first is still waiting: the same request again, or one that a stuck run has
    // left unanswered for too long.
    if (now_ms - requested_at >= UNANSWERED_MS) end_by_default_action(signal_number);
}

void platform_stop_requests_open()
{
    opened_at_ms = steady_ms();
    std::signal(SIGXFSZ, SIG_IGN);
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
        platform_error_write(platform_program_name);
        platform_error_write(
            ": stopped by a SIGFPE signal sent from outside; no floating-point fault occurred.\n");
    }
    end_by_default_action(signal_number);
    std::_Exit(128 + signal_number);  // not reached: each of these signals ends the process
}

void platform_stop_requests_close()
{
    deferring = 0;  // from here a request ends the process at once: nothing is pending
    platform_stop_point();
}
