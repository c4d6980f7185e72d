// The stop requests' part that differs from system to system, beneath the stop point that
// every port shares (platform/stop_point.cpp); private to the port layer.
#pragma once

// What the system has noted.
enum OsStopRequest {
    OS_STOP_NONE,         // nothing: the run goes on
    OS_STOP_REQUESTED,    // a request to stop (a signal, Ctrl+C, the console's closing)
    OS_STOP_OUTSIDE_FPE,  // a SIGFPE (on Windows its exception) that another process sent
};

// The request noted since the requests were opened, if any; where the system leaves the
// request waiting to be looked for (DOS's keyboard buffer), looks there first.
OsStopRequest os_stop_requested();

// Ends the process as the noted request asks (the port's own status or signal). Called
// once standard output has been flushed and the report written.
[[noreturn]] void os_stop_end();

// The end of the run's deferral: from here a request ends the process at once (nothing
// of the run is pending any more), where the system can tell; its handlers stay or go as
// the port needs.
void os_stop_requests_end();
