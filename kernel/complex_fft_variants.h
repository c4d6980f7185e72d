// The kernel over each x87 it can run on, for the tests and benchmarks that hold one
// against the other: the library dravolin_kernel_variants, which the program does not
// link. The program itself calls complex_fft only.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "kernel/complex_fft.h"
#include "softx87/softx87_types.h"

// complex_fft with every intermediate in the software x87.
int16_t complex_fft_software_x87(ComplexSample* samples, int16_t n, int16_t direction);

// The same by the separate operations of the software x87 alone, never fused: the fused
// butterflies' reference.
int16_t complex_fft_software_x87_separate(ComplexSample* samples, int16_t n, int16_t direction);

// complex_fft_software_x87 with the butterflies its fused loops leave to the separate
// operations counted into *separate_butterflies (every butterfly in a build of the
// separate operations alone): a second instance, for the tests; the program's counts
// nothing.
int16_t complex_fft_software_x87_counted(ComplexSample* samples, int16_t n, int16_t direction,
                                         unsigned long* separate_butterflies);

// The butterflies the rounding test's lane (softx87/butterfly_fma.h) refused in the last
// call of complex_fft_software_x87_counted or software_x87_stage_columns, each then run
// by the fused integer butterfly; 0 where no lane ran.
unsigned long software_x87_lane_refusals();

// One stage's columns over the software x87, count points of x in groups of le, the
// stage twiddle (wr, wi): by the fused loops (fused) or the separate ones, with their
// counted refusals as above. For the tests of the loops' own protocol, which the
// kernel's stage twiddles never reach.
void software_x87_stage_columns(ComplexSample* x, unsigned count, unsigned le, SoftX87 wr, SoftX87 wi,
                                bool fused, unsigned long* separate_butterflies);

#if DRAVOLIN_LONG_DOUBLE_IS_X87
// complex_fft with every intermediate in the hardware x87 (long double).
int16_t complex_fft_hardware_x87(ComplexSample* samples, int16_t n, int16_t direction);
#endif
