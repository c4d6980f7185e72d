// dravolin-check: does this machine's x87 compute exactly as an x87 must?
#pragma once

// Runs the check in the floating-point environment the caller set up (run_fp_setup, or a
// test's environment after it), prints the report on standard output and returns the
// exit status: CHECK_EXACT, CHECK_DIFFERS, or the program's statuses where the buffer or
// the output failed (RUN_STATUS_NO_BUFFER, RUN_STATUS_OUTPUT_FAILED). An unmasked fault
// ends the process with RUN_STATUS_FP_FAULT, as in the program.
int dravolin_check();

constexpr int CHECK_EXACT = 0;
constexpr int CHECK_DIFFERS = 1;
