// The transforms of the check: the kernel on the machine's x87 beside the software x87,
// or, where the build has no x87 to compute on, the software x87 held to an x87's output
// hashes.
#pragma once

#include <cstdint>

#include "check/kernel_inputs.h"
#include "config/arithmetic.h"
#include "kernel/complex_fft.h"

#ifndef DRAVOLIN_CHECK_MAX_POINTS
#define DRAVOLIN_CHECK_MAX_POINTS 8192
#endif
// The largest size the check transforms: 8192, or less where memory is short (DOS).
constexpr int16_t CHECK_MAX_POINTS = DRAVOLIN_CHECK_MAX_POINTS;
static_assert(CHECK_MAX_POINTS >= 1024 && CHECK_MAX_POINTS <= FFT_MAX_POINTS &&
                  (CHECK_MAX_POINTS & (CHECK_MAX_POINTS - 1)) == 0,
              "the largest size is a power of two from 1024 to 8192");

// The chain's forward and inverse pairs, each after the last, at KERNEL_CHAIN_POINTS.
constexpr int CHAIN_PAIRS = KERNEL_CHECK_CHAIN_PAIRS;

// One transform, or one pair of the chain (pair > 0; direction then unused).
struct TransformCase {
    InputRange range;
    int16_t n;
    int16_t direction;
    int pair;
};

// The first transform that differs, and how.
struct TransformDifference {
    TransformCase where;
    // Side by side: the first output component that differs (-1: the components are
    // equal and the flags differ, or the kernel's results), each side's bits. Against an
    // x87's: -1.
    int32_t component;
    uint32_t x87_bits;
    uint32_t software_bits;
    // The flags: side by side, each side's; against an x87's, the x87's and this build's.
    unsigned x87_flags;
    unsigned software_flags;
    // Against an x87's: this build's hash and the x87's.
    uint64_t hash;
    uint64_t x87_hash;
};

struct TransformTally {
    int compared;
    int different;
    TransformDifference first;
    // Side by side, where the first differs in its flags alone: the first whose
    // components differ too (component -1 when there is none).
    TransformDifference first_in_components;
};

// The buffer: two arrays of CHECK_MAX_POINTS samples, on 64 KB boundaries where that is
// 8192 points. False when there is no memory for it.
bool transform_buffers_open();
void transform_buffers_close();

struct X87Side;

// The kernel on the x87 (complex_fft, as the program runs it, through its x87 side) and on
// the software x87, over the same inputs: every case, every output component and the
// flags, in side_by_side; and the software side's output hash and flags held to an
// x87's, in software_held.
void compare_transforms(const X87Side* x87, TransformTally* side_by_side, TransformTally* software_held);

// The kernel as this build runs it, each case's output hash and flags held to an x87's.
void hold_transforms_to_hashes(TransformTally* tally);
