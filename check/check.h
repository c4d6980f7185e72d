// dravolin-check: does this machine's x87 compute exactly as an x87 must?
#pragma once

struct X87Side;

// Runs the check in the floating-point environment the caller set up (run_fp_setup, or a
// test's environment after it): with the machine's x87 side (check/x87_side.h), the
// kernel and the probes on the unit beside the software x87; without one (null), the
// software x87 held to the built-in hashes and flags of an x87's outputs; the probes on
// both, each held to its known x87 result. Prints the report on
// standard output and returns the exit status: CHECK_EXACT, CHECK_DIFFERS, or the
// program's statuses where the buffer or the output failed (RUN_STATUS_NO_BUFFER,
// RUN_STATUS_OUTPUT_FAILED). An unmasked fault ends the process with RUN_STATUS_FP_FAULT,
// as in the program. A C name: on DOS the x87 instance calls it in the software instance.
extern "C" int dravolin_check(const X87Side* x87);

constexpr int CHECK_EXACT = 0;
constexpr int CHECK_DIFFERS = 10;  // shared with no fault's status (platform/exit_status.h)
