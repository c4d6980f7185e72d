// The program's exit statuses: the one list, for the driver and for the port layer,
// which ends a run itself when the arithmetic faults.
#pragma once

constexpr int RUN_STATUS_DONE = 0;           // the run went through, whatever its verdict
constexpr int RUN_STATUS_FP_FAULT = 1;       // an unmasked floating-point fault stopped it
constexpr int RUN_STATUS_NO_BUFFER = 2;      // the sample buffer could not be obtained
constexpr int RUN_STATUS_OUTPUT_FAILED = 3;  // standard output could not be written
