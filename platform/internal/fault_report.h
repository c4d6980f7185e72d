// The reports with which the port layer ends a run itself (a floating-point fault, a
// clock that fails); private to the port layer.
#pragma once

#include "platform/platform.h"  // X87_FLAG_...

// Writes the program's name and ": " on standard error: the start of each of the port
// layer's messages (platform_name_program).
void platform_error_write_program_name();

// Writes on standard error that an outside SIGFPE stopped the run (a signal that another
// process sent, not a fault of the arithmetic), the program's name first.
void platform_outside_fpe_report();

// Flushes pending standard output, writes the program's name, ": " and the message (its
// parts in order) on standard error and ends the process with status, without running exit handlers. Safe where
// the fault report runs, inside a trap handler: it only flushes and writes.
[[noreturn]] void platform_end_run(int status, const char* first, const char* second = "",
                                   const char* third = "", const char* fourth = "",
                                   const char* fifth = "");

// Flushes pending standard output, names the kind of fault on standard error and ends
// the process with RUN_STATUS_FP_FAULT. Runs inside a trap handler: it only
// flushes and writes, and leaves without running exit handlers.
[[noreturn]] void platform_fault_report(const char* kind);

// The name of a fault from the exceptions raised: the one that can have come first
// (overflow, then division by zero, then invalid operation).
const char* platform_fault_kind(bool invalid, bool division_by_zero, bool overflow);

// The same, from a flag word numbered as the x87 status word numbers them (X87_FLAG_...).
const char* platform_fault_kind_of_flags(unsigned flags);
