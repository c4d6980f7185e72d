// The two instances between which complex_fft chooses on 32-bit x86 (where the build
// sets DRAVOLIN_KERNEL_SSE2_CLONE): one built for any processor of the target, and one
// built for processors with SSE2, which it calls where the processor has them.
// complex_fft_sse2 runs only there; the tests, which call both, run on x86-64 hosts.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "kernel/complex_fft.h"

#if DRAVOLIN_KERNEL_SSE2_CLONE
int16_t complex_fft_without_sse2(ComplexSample* samples, int16_t n, int16_t direction);
int16_t complex_fft_sse2(ComplexSample* samples, int16_t n, int16_t direction);
#endif
