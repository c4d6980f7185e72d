// The kernel template over IEEE binary128, for comparison with the software x87: both
// are extended formats computed without an FPU of their own.
#pragma once

#include <cstdint>

#include "bench/binary128_ext.h"
#include "kernel/complex_fft.h"

#if DRAVOLIN_HAVE_BINARY128
// complex_fft with every intermediate in binary128.
int16_t complex_fft_binary128(ComplexSample* samples, int16_t n, int16_t direction);
#endif
