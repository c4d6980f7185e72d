// A floor for the kernel's speed: the same operation mix with no loop-carried chain.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"

// Does the work of complex_fft on a valid n (4..8192): per twiddled butterfly 4 float
// loads, 6 extended adds or subtracts, 4 extended multiplies and 4 float stores; per
// untwiddled one 4 loads, 4 adds or subtracts, 4 stores; per column the 4 multiplies and
// 2 adds of the twiddle recurrence, the inverse scaling and the permutation. But each
// column's twiddle is computed from the stage twiddle alone, so no operation waits on
// the one before it: what the FPU can do at full throughput. Its output is not a
// transform; it is only for timing.
void floor_fft(ComplexSample* samples, int16_t n, int16_t direction);
