// The reproducible test signal: a fixed linear congruential generator and its components.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"

// The generator state: one unsigned 32-bit value.
struct TestRandom {
    uint32_t value;
};

// The one generator. Every use seeds it first, so a sequence depends on its seed alone.
extern TestRandom test_random_state;

constexpr uint16_t TEST_SEED = 1;
constexpr double RANDOM_SCALE = 32767.0;  // divisor of a draw; also the largest draw
constexpr double SIGNAL_OFFSET = 0.5;     // centres the signal on zero

// The whole state becomes seed, with its upper 16 bits zero.
void test_random_seed(uint16_t seed);

// Advances the state and returns the next draw, 0..32767.
int16_t test_random_next();

// A draw as a component: draw / 32767 - 0.5 in extended precision, rounded to float.
// Draw 0 gives -0.5, draw 32767 gives +0.5.
float test_signal_value(int16_t draw);

// Seeds with TEST_SEED and writes components 0 .. 2n-1 of samples in increasing order,
// one draw each. The caller owns the buffer; components 2n and beyond are not touched.
// With n zero or negative it writes nothing.
void fill_test_signal(ComplexSample* samples, int16_t n);
