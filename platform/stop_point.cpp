// The stop point, the same on every port: a noted request ends the run here, with what
// standard output had pending written out first and, for a SIGFPE that another process
// sent, a line that says so. Each port notes the requests and ends the process in its own
// way (internal/os_stop.h), as time_of_day_anchored.cpp does for the clock.
#include "internal/fault_report.h"
#include "internal/os_stop.h"
#include "platform/platform.h"

void platform_stop_point()
{
    const OsStopRequest request = os_stop_requested();
    if (request == OS_STOP_NONE) return;
    platform_console_flush();
    if (request == OS_STOP_OUTSIDE_FPE) platform_outside_fpe_report();
    os_stop_end();
}

void platform_stop_requests_close()
{
    os_stop_requests_end();
    platform_stop_point();
}
