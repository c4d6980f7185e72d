// The kernel over each x87 it can run on, for the tests and benchmarks that hold one
// against the other. The program itself calls complex_fft only.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"
#include "kernel/extended.h"

// complex_fft with every intermediate in the software x87.
int16_t complex_fft_software_x87(ComplexSample* samples, int16_t n, int16_t direction);

#if DRAVOLIN_HAVE_HARDWARE_X87
// complex_fft with every intermediate in the hardware x87 (long double).
int16_t complex_fft_hardware_x87(ComplexSample* samples, int16_t n, int16_t direction);
#endif

#if DRAVOLIN_KERNEL_SSE2_CLONE
// The two instances between which complex_fft chooses on 32-bit x86 (set by the build):
// one built for any processor of the target, and one built for processors with SSE2,
// which it calls where the processor has them. complex_fft_sse2 runs only there; the
// tests, which call both, run on x86-64 hosts.
int16_t complex_fft_without_sse2(ComplexSample* samples, int16_t n, int16_t direction);
int16_t complex_fft_sse2(ComplexSample* samples, int16_t n, int16_t direction);
#endif
