// The floating-point fault report: flush, say what happened, stop.
#include "platform/fault_report.h"

#include <cstdlib>

#include "platform/platform.h"

void platform_fault_report(const char* kind)
{
    platform_console_flush();
    platform_error_write("dravolin: floating point fault: ");
    platform_error_write(kind);
    platform_error_write("; the run is stopped.\n");
    std::_Exit(PLATFORM_FAULT_EXIT_STATUS);
}
