// The kernel's reference inputs and the hash of its output bits: what tests/kernel_hashes.txt
// was written from, shared by the hash program and dravolin-check.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"

// The input ranges, each the bit patterns of floats of one range; none can overflow a
// float in any direction at any size (8192 * sqrt 2 * 2^112 < 2^126), so no case raises
// an unmasked fault.
enum InputRange { INPUT_SIGNAL, INPUT_UNIT, INPUT_LARGE, INPUT_TINY, INPUT_SUBNORMAL };
constexpr int INPUT_RANGES = 5;

// The file's cases: each range, in this order, at each size in each of these directions
// (FFT_FORWARD, FFT_INVERSE, and two of the values that mean "positive exponent,
// unscaled"), then the chain of the timed loop's pairs at its size.
constexpr InputRange KERNEL_INPUT_RANGES[INPUT_RANGES] = {INPUT_SIGNAL, INPUT_UNIT, INPUT_LARGE, INPUT_TINY,
                                                         INPUT_SUBNORMAL};
constexpr int16_t KERNEL_INPUT_DIRECTIONS[] = {FFT_FORWARD, FFT_INVERSE, 0, 2};
constexpr int16_t KERNEL_CHAIN_POINTS = 1024;  // the timed loop's size

// The chain's pairs that dravolin-check runs; the file holds the chain after pair 1, 2, 4,
// ... and after this one.
constexpr int KERNEL_CHECK_CHAIN_PAIRS = 20;
// Whether the file holds the chain after that pair.
bool kernel_chain_pair_held(int pair);

// The range's name as the hash file writes it: "signal", "unit", "large", "tiny",
// "subnormal".
const char* input_range_name(InputRange range);

// Fills samples[0..n-1] with the range's input for size n, the same for every direction:
//   signal     the program's own test signal
//   unit       |x| in [2^-24, 1), every significand bit random
//   large      |x| in [2^100, 2^112)
//   tiny       the smallest normal floats, |x| in [2^-126, 2^-102)
//   subnormal  float subnormals
void fill_kernel_input(ComplexSample* samples, int16_t n, InputRange range);

// The exception flags of a case as the file of flags writes them (tests/kernel_flags.txt,
// beside the hashes): those the kernel's extended arithmetic raised, numbered as the x87
// status word numbers them (the float steps the kernel leaves to the host's float
// arithmetic not among them). For the chain, those of the pair's two transforms.

// FNV-1a, 64 bits, over each float's bit pattern as four bytes, least significant first:
// the same hash on either byte order.
uint64_t hash_samples(const ComplexSample* samples, int16_t n);
