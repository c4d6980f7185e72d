// The first phase: a 64-point round trip compared with the regenerated test signal.
#pragma once

#include <cstdint>

constexpr int16_t SAMPLE_BUFFER_POINTS = 1024;  // capacity of the buffer in complex points
constexpr int16_t ACCURACY_POINTS = 64;         // transform size of the check
constexpr double ACCURACY_LIMIT = 0.0001;       // the error sum must be below this

// Announces the check, runs the round trip on samples and prints the verdict. A failed
// check is reported, not an error. Returns false only when output could not be written.
bool accuracy_check();

// Prints " Results normal." when ACCURACY_LIMIT > error_sum (strictly), otherwise the
// accuracy error message with error_sum and last_result. Returns false when output
// could not be written.
bool accuracy_verdict();
