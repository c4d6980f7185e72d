// The x87 extended format in software: the arithmetic of a machine without a coprocessor.
//
// Every operation gives exactly what an x87 unit gives with its precision control at
// 64 bits and rounding to nearest even: the same value, bit for bit, and the same
// exception flags. Tininess is detected after rounding, as the x87 does.
#pragma once

#include <cstdint>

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
// DOS has one program and no threads, and its 16-bit code no thread pointer to reach a
// thread_local through.
#if defined(DRAVOLIN_DOS)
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

// Exact construction and field access.
SoftX87 sx_from_bits(uint16_t sign_exponent, uint64_t significand);

// Exact conversions in.
SoftX87 sx_from_float(float value);
SoftX87 sx_from_double(double value);
SoftX87 sx_from_int16(int16_t value);
SoftX87 sx_from_int64(int64_t value);

// Correctly rounded conversions out (nearest, ties to even), as an x87 store does:
// float and double subnormals, overflow to infinity (raising overflow), a NaN stays a
// NaN (quieted; a signalling one raises invalid).
float sx_to_float(SoftX87 value);
double sx_to_double(SoftX87 value);

// The four operations, each rounded once to the 64-bit significand.
SoftX87 operator+(SoftX87 a, SoftX87 b);
SoftX87 operator-(SoftX87 a, SoftX87 b);
SoftX87 operator*(SoftX87 a, SoftX87 b);
SoftX87 operator/(SoftX87 a, SoftX87 b);
SoftX87 sx_sqrt(SoftX87 a);

// Sign operations: exact, raise nothing (fchs, fabs).
SoftX87 operator-(SoftX87 a);
SoftX87 sx_abs(SoftX87 a);

// Comparisons. Ordered ones (<, <=, >, >=) raise invalid on any NaN operand, as fcom
// does; == and != raise it only for a signalling NaN, as fucom does. +0 equals -0.
bool operator<(SoftX87 a, SoftX87 b);
bool operator<=(SoftX87 a, SoftX87 b);
bool operator>(SoftX87 a, SoftX87 b);
bool operator>=(SoftX87 a, SoftX87 b);
bool operator==(SoftX87 a, SoftX87 b);
bool operator!=(SoftX87 a, SoftX87 b);

// Pi rounded to the format (fldpi): 4000:c90fdaa22168c235.
SoftX87 sx_pi();

// The partial tangent of theta, as fptan gives it: *ty = tan(theta) correctly rounded,
// *tx = 1. For |theta| <= pi/4, the only range the program uses.
void sx_partial_tangent(SoftX87 theta, SoftX87* ty, SoftX87* tx);

// Shortcuts that give exactly what the long form gives, value and flags, but faster.
// sx_float_sum(a, b)        == sx_to_float(sx_from_float(a) + sx_from_float(b))
// sx_float_difference(a, b) == sx_to_float(sx_from_float(a) - sx_from_float(b))
// sx_wide_difference(a, b)  == sx_from_float(a) - sx_from_float(b)
float sx_float_sum(float a, float b);
float sx_float_difference(float a, float b);
SoftX87 sx_wide_difference(float a, float b);

// Two products summed, each step rounded as written out, the left product first:
// sx_sum_of_products(a, b, c, d)        == (a * b) + (c * d)
// sx_difference_of_products(a, b, c, d) == (a * b) - (c * d)
SoftX87 sx_sum_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d);
SoftX87 sx_difference_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d);

// The hot operations are defined inline, the rare cases out of line.
#include "internal/arithmetic.h"
