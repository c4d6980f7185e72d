// The literal transcription (reference/reference_fft.cpp) compiled a second time, the way
// a plain program would be: the compiler's default floating-point exception behaviour,
// not the strict one the project asks of Clang for its own code. That strict mode waits
// after nearly every x87 operation, so the kernel measured against the project's own
// build of the transcription would look faster than it is.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"

// reference_complex_fft, the same source, the same bits.
int16_t plain_transcription_fft(ComplexSample* samples, int16_t n, int16_t direction);
