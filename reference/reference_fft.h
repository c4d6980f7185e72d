// The kernel as a straightforward transcription of its steps: the oracle that the
// optimised kernel must match bit for bit, and the baseline its speed is measured by.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"

// Same contract as complex_fft, written step by step with no regard for speed. It shares
// no code with the kernel on purpose, helpers included: a fault in shared code would
// show in neither. Only the arithmetic is shared: it computes in the build's Extended,
// through the long forms (no shortcut of the software type), which its own tests check
// against the hardware.
int16_t reference_complex_fft(ComplexSample* samples, int16_t n, int16_t direction);
