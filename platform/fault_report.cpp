// The floating-point fault report: flush, say what happened, stop.
#include "platform/internal/fault_report.h"

#include <cstdlib>

#include "platform/platform.h"

void platform_fault_report(const char* kind)
{
    platform_console_flush();
    platform_error_write("dravolin: floating point fault: ");
    platform_error_write(kind);
    platform_error_write("; the run is stopped.\n");
    std::_Exit(RUN_STATUS_FP_FAULT);
}

const char* platform_fault_kind(bool invalid, bool division_by_zero, bool overflow)
{
    if (invalid) return "invalid operation";
    if (division_by_zero) return "division by zero";
    if (overflow) return "overflow";
    return "unidentified";
}
