// Stop requests under WebAssembly, from the JavaScript host.
//
// Under node the program runs in a worker thread whose main thread catches SIGINT,
// SIGTERM, SIGHUP, SIGXCPU and SIGFPE (WebAssembly raises no SIGFPE: one can only come from
// another process) and notes the signal where this thread can read it
// (platform/wasm/node_thread_emscripten.js: Module.stopRequested). Each stop point asks:
// a noted signal ends the run there, with what standard output had pending written first,
// and with the status 128 + the signal's number, by which the main thread knows to end
// the process by that signal. A web page has no signals: it ends a run by ending its
// worker, and its worker's Module.stopRequested (web/worker.js) always answers 0, so the
// stop points go on there.
#include <csignal>
#include <cstdlib>

#include <emscripten.h>

#include "platform/platform.h"

namespace {

// clang-format off
// The signal's number, or 0 while none has come.
EM_JS(int, host_stop_requested, (), {
    return typeof Module["stopRequested"] == "function" ? Module["stopRequested"]() : 0;
});
// clang-format on

}  // namespace

void platform_stop_requests_open() {}

void platform_stop_point()
{
    const int signal_number = host_stop_requested();
    if (signal_number == 0) return;
    platform_console_flush();
    if (signal_number == SIGFPE) {
        platform_error_write(platform_program_name);
        platform_error_write(
            ": stopped by a SIGFPE signal sent from outside; no floating-point fault occurred.\n");
    }
    std::_Exit(128 + signal_number);
}

void platform_stop_requests_close()
{
    platform_stop_point();
}
