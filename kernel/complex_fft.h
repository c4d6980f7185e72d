// The transform kernel: an in-place radix-2 complex FFT over single-precision samples.
#pragma once

#include <cstdint>

// One complex value: the real part, then the imaginary part, 8 bytes with no gap.
// An array of n samples is also a flat run of 2n floats ("components"): component c
// is the real part of point c/2 when c is even and its imaginary part when c is odd.
struct ComplexSample {
    float re;
    float im;
};
static_assert(sizeof(ComplexSample) == 8, "ComplexSample must be two packed floats");

// Transform directions. FFT_FORWARD selects the negative exponent; any other value
// selects the positive one, and FFT_INVERSE also scales the input by 1/n first.
constexpr int16_t FFT_FORWARD = 1;
constexpr int16_t FFT_INVERSE = -1;

// Kernel results. There is no code 1.
constexpr int16_t FFT_OK = 0;             // transform done
constexpr int16_t FFT_BAD_SIZE = 2;       // n is not 4, 8, ..., 8192; the array is untouched
constexpr int16_t FFT_BAD_PLACEMENT = 3;  // n is 8192 and the array is misplaced; untouched

constexpr int16_t FFT_MIN_POINTS = 4;
constexpr int16_t FFT_MAX_POINTS = 8192;

// An 8192-point array fills a whole 64 KB block exactly, so it must start on a
// 64 KB boundary: on flat memory, at an address whose low 16 bits are zero.
constexpr unsigned FFT_MAX_PLACEMENT_ALIGN = 65536;

// Transforms samples[0..n-1] in place and leaves the result in natural order.
//   forward:  X[k] = sum_t x[t] * exp(-2*pi*i*t*k/n), unscaled;
//   inverse:  X[k] = (1/n) * sum_t x[t] * exp(+2*pi*i*t*k/n).
// Every intermediate is held in extended precision (Extended); a value is rounded
// to single precision only when it is stored into the array. The caller owns the
// array; the routine keeps nothing between calls, allocates nothing and is reentrant.
// Returns FFT_OK, or FFT_BAD_SIZE / FFT_BAD_PLACEMENT without writing anything.
int16_t complex_fft(ComplexSample* samples, int16_t n, int16_t direction);

// A routine with complex_fft's contract: complex_fft, another instance of the kernel, a
// transcription or a test's stand-in.
using TransformRoutine = int16_t (*)(ComplexSample* samples, int16_t n, int16_t direction);

// Component c of a sample array, seen as a flat run of floats.
inline float& sample_component(ComplexSample* samples, unsigned c)
{
    return (c & 1u) ? samples[c >> 1].im : samples[c >> 1].re;
}
