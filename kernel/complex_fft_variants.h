// The kernel over each x87 it can run on, for the tests and benchmarks that hold one
// against the other: the library dravolin_kernel_variants, which the program does not
// link. The program itself calls complex_fft only.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "kernel/complex_fft.h"

// complex_fft with every intermediate in the software x87.
int16_t complex_fft_software_x87(ComplexSample* samples, int16_t n, int16_t direction);

// The same by the separate operations of the software x87 alone, never fused: the fused
// butterflies' reference.
int16_t complex_fft_software_x87_separate(ComplexSample* samples, int16_t n, int16_t direction);

#if DRAVOLIN_LONG_DOUBLE_IS_X87
// complex_fft with every intermediate in the hardware x87 (long double).
int16_t complex_fft_hardware_x87(ComplexSample* samples, int16_t n, int16_t direction);
#endif
