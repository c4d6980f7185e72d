// The program run: set-up, banner, buffer, the two phases, release.
#pragma once

constexpr int EXIT_RUN_DONE = 0;        // the run went through (whatever its verdict)
constexpr int EXIT_NO_BUFFER = 2;       // the sample buffer could not be obtained
constexpr int EXIT_OUTPUT_FAILED = 3;   // standard output could not be written
// A floating-point fault ends the run from the port layer with PLATFORM_FAULT_EXIT_STATUS.

// Runs the whole program once and returns its exit status.
int dravolin_run();
