// The port layer's own end of a run: flush, say what happened, stop.
#include "internal/fault_report.h"

#include <cstdlib>

#include "platform/platform.h"

void platform_end_run(int status, const char* first, const char* second, const char* third,
                      const char* fourth, const char* fifth)
{
    platform_console_flush();
    platform_error_write(first);
    platform_error_write(second);
    platform_error_write(third);
    platform_error_write(fourth);
    platform_error_write(fifth);
    std::_Exit(status);
}

const char* platform_program_name = "dravolin";

void platform_fault_report(const char* kind)
{
    platform_end_run(RUN_STATUS_FP_FAULT, platform_program_name, ": floating point fault: ", kind,
                     "; the run is stopped.\n");
}

// Where only the flags tell, one transform can have raised several, and the name should
// be the one a trap would have given: the first. A fault's result feeds the operations
// after it, so the order is the order of cause and effect:
// - invalid comes last: a NaN goes on through every later operation without raising
//   anything, while an overflow's infinity that meets another (inf - inf, inf * 0) or a
//   division by zero's infinity that does raises invalid. Invalid is named only alone.
// - overflow before division by zero: a division by zero gives an exact infinity, and no
//   operation on an infinity overflows (overflow is a finite result too large), so it can
//   never lead to an overflow; an overflow can lead to a division by zero (x / inf is 0,
//   a later y / 0). With both set, the overflow is the one that can have come first.
const char* platform_fault_kind(bool invalid, bool division_by_zero, bool overflow)
{
    if (overflow) return "overflow";
    if (division_by_zero) return "division by zero";
    if (invalid) return "invalid operation";
    return "unidentified";
}

const char* platform_fault_kind_of_flags(unsigned flags)
{
    return platform_fault_kind((flags & X87_FLAG_INVALID) != 0, (flags & X87_FLAG_DIVISION_BY_ZERO) != 0,
                               (flags & X87_FLAG_OVERFLOW) != 0);
}

void platform_fp_fault(unsigned x87_flags)
{
    platform_fault_report(platform_fault_kind_of_flags(x87_flags));
}
