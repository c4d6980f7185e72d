// The software x87's value, its exception flags and its fault handler: what the public
// header softx87.h and the internal headers that implement it share (internal/ includes
// this, not softx87.h, so that each internal header compiles on its own).
#pragma once

#include <cstdint>

#include "config/arithmetic.h"

// One extended value as the x87 holds it: the 64-bit significand with its explicit
// integer bit, and a word with the sign (bit 15) over the 15-bit biased exponent.
struct SoftX87 {
    uint64_t significand;
    uint16_t sign_exponent;
};

// Exception flags, numbered as in the x87 status word.
constexpr unsigned SX_INVALID = 0x01;
constexpr unsigned SX_DENORMAL = 0x02;
constexpr unsigned SX_DIVIDE_BY_ZERO = 0x04;
constexpr unsigned SX_OVERFLOW = 0x08;
constexpr unsigned SX_UNDERFLOW = 0x10;
constexpr unsigned SX_INEXACT = 0x20;

// The exceptions that are unmasked in this program: each one ends the run.
constexpr unsigned SX_UNMASKED = SX_INVALID | SX_DIVIDE_BY_ZERO | SX_OVERFLOW;

// The sticky flags of this thread: every operation ORs in what it raised. Defined here,
// with its constant initial value in sight: a thread_local defined elsewhere makes every
// access ask first for a possible dynamic initialiser (a load, a test and a branch).
// A target with one thread and no thread pointer to reach a thread_local through (DOS's
// 16-bit code) keeps them in a plain global.
#if DRAVOLIN_NO_THREAD_LOCAL
inline unsigned sx_flags = 0;
#else
inline thread_local unsigned sx_flags = 0;
#endif

// Called at once, from inside the operation, when an operation raises an unmasked
// exception (after its flags are set), with the flags that operation raised. Null (the
// default): the flags are only recorded. The program installs a handler that reports
// the fault and does not return.
using SxFaultHandler = void (*)(unsigned raised);
extern SxFaultHandler sx_fault_handler;

// Where the partial tangent comes from another x87's FPTAN: a source that writes *ty and
// *tx for theta and returns true, or returns false to leave theta to the software x87's
// own, correctly rounded tangent. Null (the default): always the software x87's own.
// dravolin-check sets it, to hold the software x87 to a machine whose kernel takes its
// tangent from FPTAN, whose last bit varies by maker; the program never does.
using SxTangentSource = bool (*)(SoftX87 theta, SoftX87* ty, SoftX87* tx);
extern SxTangentSource sx_tangent_source;

// A column's twiddle taken apart, once per column, for the fused butterfly
// (sx_column_twiddle, sx_twiddled_butterfly): each part's significand with its integer
// bit, and a word with its sign in the top bit over its biased exponent.
struct SxColumnTwiddle {
    uint64_t sig_r;
    uint64_t sig_i;
    uint32_t sign_exponent_r;
    uint32_t sign_exponent_i;
};
