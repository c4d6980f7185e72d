// The check that no fault passed unseen: every value the run keeps is finite.
#pragma once

#include <cstddef>
#include <cstdint>

// The fault that a non-finite value shows, as an x87 flag: X87_FLAG_OVERFLOW when any
// value is an infinity, X87_FLAG_INVALID when the only ones are NaNs, 0 when every value
// is finite. Reads the bits only: no arithmetic, so it raises nothing itself.
unsigned nonfinite_floats(const float* values, size_t count);
unsigned nonfinite_doubles(const double* values, size_t count);

// Where the arithmetic raises no flag at all (valgrind, some emulators, DOSBox's FPU), a
// fault still leaves its NaN or infinity behind. After the accuracy check and after the
// timed loop the run checks the values it keeps (the whole sample buffer, the error sum,
// the rate and the time per transform) and ends through the fault report when one is
// not finite: an infinity as an overflow, a NaN as an invalid operation. Twice a run,
// outside the timed region.
void finite_check_after_accuracy();
void finite_check_after_speed();
