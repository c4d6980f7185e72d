// The kernel's twiddled butterfly decided by a rounding test over a double-double
// evaluation with fused multiply-adds, in lanes of one, four or eight butterflies chosen
// at run time: each butterfly the test takes has the separate operations' floats, bit for
// bit, and raises nothing; the caller runs the fused integer butterfly (butterfly.h) for
// every one it refuses. The proof of the test is in internal/butterfly_fma_lane.h.
//
// Only declarations and plain structs here: the lanes are compiled with instruction sets
// the rest of the program may not assume, and nothing inline may be shared with them.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "softx87/softx87_types.h"

// Where the lanes exist: x86-64 (each lane compiled for its instruction set, picked by
// CPUID), and the 64-bit processors whose base instruction set has a fused multiply-add
// (std::fma, one instruction there). Not where the fused butterfly is not built (DOS),
// nor in the portable build of the software x87, which is WebAssembly's arithmetic.
#if DRAVOLIN_SOFTX87_FUSED && !DRAVOLIN_SOFTX87_PORTABLE && defined(__x86_64__) && \
    (defined(__GNUC__) || defined(__clang__))
#define SX_FMA_LANES 1
#define SX_FMA_X86 1
#elif DRAVOLIN_SOFTX87_FUSED && !DRAVOLIN_SOFTX87_PORTABLE &&                                      \
    (defined(__aarch64__) || (defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)) || defined(__s390x__) || \
     (defined(__riscv) && __riscv_xlen == 64 && defined(__riscv_flen) && __riscv_flen >= 64))
#define SX_FMA_LANES 1
#define SX_FMA_X86 0
#else
#define SX_FMA_LANES 0
#define SX_FMA_X86 0
#endif

// Butterflies per block; a lane's width divides it.
constexpr unsigned SX_FMA_BLOCK = 16;

// The twiddles of a block's butterflies: entry e's ur = ur_hi[e] + ur_lo[e] and ui =
// ui_hi[e] + ui_lo[e], each exactly the extended twiddle (from sx_fma_twiddle).
struct SxFmaTwiddles {
    alignas(64) double ur_hi[SX_FMA_BLOCK];
    alignas(64) double ur_lo[SX_FMA_BLOCK];
    alignas(64) double ui_hi[SX_FMA_BLOCK];
    alignas(64) double ui_lo[SX_FMA_BLOCK];
};

// The test's constants, as numbers rather than literals so that a test can plant a wrong
// one and see it caught: the bound B = bound_scale * (|p| + |q|) on the distance from the
// evaluation to the x87's 64-bit sum, and the half spacing h = half_spacing_scale * 2^e
// around a float of exponent e, binade_half_spacing_scale * 2^e around a power of two
// (below which the spacing halves), that the evaluation must keep clear of B by. The
// proven values are SX_FMA_PROVEN_RULES; the program never changes them.
struct SxFmaRules {
    double bound_scale;
    double half_spacing_scale;
    double binade_half_spacing_scale;
};
extern const SxFmaRules SX_FMA_PROVEN_RULES;  // {2^-63 (1 + 2^-10), 2^-24, 2^-25}
extern SxFmaRules sx_fma_rules;               // the rules in use: SX_FMA_PROVEN_RULES

// A lane: the block of butterflies e = 0 .. SX_FMA_BLOCK-1 whose bit is set in active,
// butterfly e of the points a = first + e * step and b = a + le2 of the samples x (each a
// float re and a float im, in that order) with the twiddle entry e of *t: a becomes
// a + b, b becomes (a - b) times the conjugate of u, as the separate operations give
// them, where the lane takes it. Returns the taken butterflies, bit e for butterfly e;
// the others, and the inactive ones, are left as they were (an inactive one's points
// must still be points of x). Requires the host's round-to-nearest (the program's
// set-up) and, for its results to be the x87's flags as well, inexact already raised in
// the software x87 (sx_inexact_raised()); it raises no host flag but inexact, and that
// only where the software x87 has it.
using SxFmaLane = uint32_t (*)(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                               const SxFmaTwiddles* t, const SxFmaRules* rules);

enum SxFmaLaneKind {
    SX_LANE_FUSED = 0,  // no lane: the fused integer butterfly for every butterfly
    SX_LANE_SCALAR = 1, // one butterfly at a time, scalar fused multiply-add
    SX_LANE_AVX2 = 2,   // four, AVX2 with FMA
    SX_LANE_AVX512 = 3, // eight, AVX-512 (F, VL, DQ)
};

// The lane the kernel uses: the widest this processor runs (CPUID, read once), unless
// sx_fma_force chose another. Null for SX_LANE_FUSED.
SxFmaLane sx_fma_lane();
SxFmaLaneKind sx_fma_lane_kind();

// Whether this build and processor run the lane kind.
bool sx_fma_lane_supported(SxFmaLaneKind kind);

// Forces the kernel onto kind, for the tests and benchmarks; false, and nothing changed,
// where it is not supported. The program never calls it.
bool sx_fma_force(SxFmaLaneKind kind);

// Back to the processor's own lane, after sx_fma_force.
void sx_fma_unforce();

// The lane of a kind, without choosing it (null where unsupported or SX_LANE_FUSED).
SxFmaLane sx_fma_lane_of(SxFmaLaneKind kind);

// A column's twiddle as the lanes take it: sx_fma_twiddle in softx87/fma_twiddle.h,
// inline for the kernel (and kept out of this header, which the lanes include).
