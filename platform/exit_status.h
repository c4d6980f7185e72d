// The program's exit statuses: the one list, for the driver and for the port layer,
// which ends a run itself when the arithmetic faults or a clock fails.
#pragma once

constexpr int RUN_STATUS_DONE = 0;           // the run went through, whatever its verdict
constexpr int RUN_STATUS_FP_FAULT = 1;       // an unmasked floating-point fault stopped it
constexpr int RUN_STATUS_NO_BUFFER = 2;      // the sample buffer could not be obtained
constexpr int RUN_STATUS_OUTPUT_FAILED = 3;  // standard output could not be written
constexpr int RUN_STATUS_CLOCK_FAILED = 4;   // a clock could not be read
constexpr int RUN_STATUS_CLOCK_STALLED = 5;  // the clock stood still or ran slow
constexpr int RUN_STATUS_NEEDS_386 = 6;      // DOS: the processor is older than an 80386
constexpr int RUN_STATUS_STOPPED = 130;      // DOS: Ctrl+C or Ctrl+Break (128 + SIGINT, as a shell says)
