// Stop requests on Windows: Ctrl+C, Ctrl+Break and the closing of the console window,
// and a floating-point exception that no arithmetic raised (Wine turns a SIGFPE that
// another process sent into one).
//
// As on Linux, the request is only noted, here by the control handler that Windows runs
// in a thread of its own, and the run acts on it at its next stop point: it flushes what
// is pending and ends with the status Windows gives a process that Ctrl+C ended (or the
// unhandled exception's own, for the exception).
#include <windows.h>

#include "stop_windows.h"
#include "platform/platform.h"

namespace {

constexpr UINT STATUS_CONTROL_C_EXIT_CODE = 0xC000013A;

volatile LONG requested;  // 1 once a request waits
volatile LONG deferring;  // a run is going on and acts at its stop points
volatile LONG exit_code = static_cast<LONG>(STATUS_CONTROL_C_EXIT_CODE);  // the request's status
volatile LONG from_outside_fpe;  // the request is an exception that no arithmetic raised

const char OUTSIDE_FPE_REPORT[] =
    ": stopped by a SIGFPE signal sent from outside; no floating-point fault occurred.\n";

BOOL WINAPI on_control(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // A second request, or one outside a run: the default handling ends the process now.
    if (deferring == 0 || InterlockedCompareExchange(&requested, 1, 0) != 0) return FALSE;
    // Windows ends the process as soon as the handler returns from a close event (or
    // some 5 s after it came): the main thread's stop point ends it first.
    if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void windows_stop_request_outside_fpe(unsigned long code)
{
    if (deferring != 0 && InterlockedCompareExchange(&requested, 1, 0) == 0) {
        from_outside_fpe = 1;
        exit_code = static_cast<LONG>(code);
        return;
    }
    if (requested != 0) return;  // a request already waits: the same stop
    platform_console_flush();    // outside a run: nothing is pending but the output
    platform_error_write(platform_program_name);
    platform_error_write(OUTSIDE_FPE_REPORT);
    ExitProcess(static_cast<UINT>(code));
}

void platform_stop_requests_open()
{
    SetConsoleCtrlHandler(on_control, TRUE);
    InterlockedExchange(&deferring, 1);
}

void platform_stop_point()
{
    if (requested == 0) return;
    platform_console_flush();
    if (from_outside_fpe != 0) {
        platform_error_write(platform_program_name);
        platform_error_write(OUTSIDE_FPE_REPORT);
    }
    ExitProcess(static_cast<UINT>(exit_code));
}

void platform_stop_requests_close()
{
    InterlockedExchange(&deferring, 0);
    SetConsoleCtrlHandler(on_control, FALSE);
    platform_stop_point();
}
