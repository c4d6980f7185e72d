// The x87 extended format in software: the arithmetic of a machine without a coprocessor.
//
// Every operation but the partial tangent gives exactly what an x87 unit gives with its
// precision control at 64 bits and rounding to nearest even: the same value, bit for
// bit, and the same exception flags. Tininess is detected after rounding, as the x87
// does. The partial tangent is correctly rounded, which the x87's FPTAN is not always
// (see sx_partial_tangent).
#pragma once

#include <cstdint>

#include "softx87/softx87_types.h"  // SoftX87, the exception flags, the fault handler

// Exact construction from the two fields; a value's fields are read as its members.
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

// The partial tangent of theta, shaped as FPTAN gives it, a ratio *ty / *tx with *tx = 1:
// *ty = tan(theta) correctly rounded, raising inexact (a zero gives itself, exactly; a
// denormal theta raises denormal and underflow too). The domain is |theta| < 1, which
// holds every angle the program uses (|theta| <= pi/4). Outside it, infinities and
// unsupported encodings included, *ty and *tx are both the default NaN, with invalid; a
// NaN theta gives itself quieted in both (invalid when it signals). FPTAN takes
// |theta| < 2^63 and is not always correctly rounded: within one ulp, one ulp off at
// some 2 % of the angles below pi/4 (the tests count them), and there the two differ.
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

// The kernel's twiddled butterfly and its twiddle recurrence fused over values taken apart
// (internal/butterfly.h). Each gives exactly what its separate operations give, value
// for value, when it returns true, and raises nothing; it returns false, having written
// nothing, for every case it leaves to the separate operations, which the caller then
// runs. Both require inexact to be raised already (sx_inexact_raised()): the one flag
// their operations raise on the cases they take, which then changes nothing.
// sx_column_twiddle(ur, ui, &t): false unless (ur, ui) is a twiddle the fused butterfly
//     takes (normal, and in a range where no product with a float difference leaves the
//     normal range); t is then the twiddle taken apart, once per column.
// sx_twiddled_butterfly(&a.re, &a.im, &b.re, &b.im, &t), with tr = a.re - b.re and
//     ti = a.im - b.im in extended:  a.re = sx_float_sum(a.re, b.re),
//     a.im = sx_float_sum(a.im, b.im), b.re = sx_to_float(sx_sum_of_products(ti, ui, ur, tr)),
//     b.im = sx_to_float(sx_difference_of_products(ti, ur, tr, ui)).
// sx_twiddled_butterfly_pair(&a.re, &a.im, &b.re, &b.im, &c.re, &c.im, &d.re, &d.im, &t):
//     the butterflies of (a, b) and (c, d) at once; false, and neither written, when
//     either would be refused.
// sx_twiddled_butterfly_two_columns(&a.re, ..., &d.im, &t, &v): the same, (a, b) with the
//     twiddle t and (c, d) with v: two columns' butterflies at once.
// sx_column_twiddle_step(&t, &w): t becomes the column twiddle of
//     (sx_difference_of_products(ur, wr, ui, wi), sx_sum_of_products(ui, wr, ur, wi)), for
//     t from (ur, ui) and w from (wr, wi) by sx_column_twiddle; false, and t unchanged,
//     where sx_column_twiddle would refuse the result or the fused step cannot take it.
// sx_column_twiddle_values(&t, &ur, &ui): the values t was taken from.
// sx_untwiddled_butterfly(&a.re, &a.im, &b.re, &b.im): the k = 0 column's butterfly,
//     a.re = sx_float_sum(a.re, b.re), b.re = sx_float_difference(a.re, b.re), and the
//     same for the imaginary parts, each from the old values.
// sx_twiddle_step(&ur, &ui, wr, wi): ur = sx_difference_of_products(ur, wr, ui, wi) and
//     ui = sx_sum_of_products(ui, wr, ur, wi), both from the old values.
bool sx_inexact_raised();
bool sx_column_twiddle(SoftX87 ur, SoftX87 ui, SxColumnTwiddle* t);
bool sx_twiddled_butterfly(float* are, float* aim, float* bre, float* bim, const SxColumnTwiddle* t);
bool sx_twiddled_butterfly_pair(float* are, float* aim, float* bre, float* bim, float* cre, float* cim, float* dre,
                                float* dim, const SxColumnTwiddle* t);
bool sx_twiddled_butterfly_two_columns(float* are, float* aim, float* bre, float* bim, float* cre, float* cim,
                                       float* dre, float* dim, const SxColumnTwiddle* t, const SxColumnTwiddle* v);
bool sx_column_twiddle_step(SxColumnTwiddle* t, const SxColumnTwiddle* w);
void sx_column_twiddle_values(const SxColumnTwiddle* t, SoftX87* ur, SoftX87* ui);
bool sx_untwiddled_butterfly(float* are, float* aim, float* bre, float* bim);
bool sx_twiddle_step(SoftX87* ur, SoftX87* ui, SoftX87 wr, SoftX87 wi);

// The hot operations are defined inline, the rare cases out of line.
#include "internal/arithmetic.h"
