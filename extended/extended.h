// The extended type: the precision of every intermediate, chosen once for the build.
//
// Where the build computes on the x87 (config/arithmetic.h), Extended is long double;
// everywhere else it is SoftX87, the same format in software, so that every build
// computes the same bits. Code written against the ext_ functions below reads the same
// over both, and one source serves both types (and, in the benchmarks, binary128).
//
// Every ext_ function, and where it rounds (x87: long double on the x87 with 64-bit
// precision control and rounding to nearest; software: the SoftX87 operation named):
//
//   ext_from_float<T>(f)            exact                   sx_from_float
//   ext_from_double<T>(d)           exact                   sx_from_double
//   ext_from_int<T>(i)              exact for every int64_t sx_from_int64
//   ext_pi<T>()                     pi rounded once to T    sx_pi
//   ext_to_float(x)                 once, to float          sx_to_float
//   ext_to_double(x)                once, to double         sx_to_double
//   ext_sqrt(x)                     once, to T              sx_sqrt
//   ext_abs(x)                      exact                   sx_abs
//   ext_partial_tangent(t, &y, &x)  y / x = tan t, rounded  sx_partial_tangent (correctly
//                                   once (x87: tanl, x = 1; rounded)
//                                   DOS: FPTAN itself)
//   ext_float_sum<T>(a, b)          to T, then to float:    sx_float_sum
//                                   the same as once to
//                                   float (64 >= 2*24 + 2)
//   ext_float_difference<T>(a, b)   as ext_float_sum        sx_float_difference
//   ext_wide_difference<T>(a, b)    once, to T              sx_wide_difference
//   ext_sum_of_products(a,b,c,d)    a*b, c*d, then the sum: sx_sum_of_products
//                                   three roundings to T
//   ext_difference_of_products(..)  a*b, c*d, then the      sx_difference_of_products
//                                   difference: three
//
// The operators +, -, *, / of T round once each, to T.
#pragma once

#include <cmath>
#include <cstdint>

#include "config/arithmetic.h"
#include "softx87/softx87.h"

#if DRAVOLIN_COMPUTES_ON_X87
using Extended = long double;
#else
using Extended = SoftX87;
#endif

// ---- Exact conversions in, rounded conversions out -----------------------------------

template <class T> T ext_from_float(float value);
template <class T> T ext_from_double(double value);
template <class T> T ext_from_int(int64_t value);  // exact for every int64_t
template <class T> T ext_pi();                     // pi rounded to the type

// ---- The software type ----------------------------------------------------------------

template <> inline SoftX87 ext_from_float<SoftX87>(float value) { return sx_from_float(value); }
template <> inline SoftX87 ext_from_double<SoftX87>(double value) { return sx_from_double(value); }
template <> inline SoftX87 ext_from_int<SoftX87>(int64_t value) { return sx_from_int64(value); }
template <> inline SoftX87 ext_pi<SoftX87>() { return sx_pi(); }

inline float ext_to_float(SoftX87 value) { return sx_to_float(value); }
inline double ext_to_double(SoftX87 value) { return sx_to_double(value); }
inline SoftX87 ext_sqrt(SoftX87 value) { return sx_sqrt(value); }
inline SoftX87 ext_abs(SoftX87 value) { return sx_abs(value); }

// The partial tangent of theta as a ratio ty/tx.
inline void ext_partial_tangent(SoftX87 theta, SoftX87* ty, SoftX87* tx)
{
    sx_partial_tangent(theta, ty, tx);
}

// a + b and a - b of two floats, rounded once to float; a - b unrounded.
template <class T> float ext_float_sum(float a, float b);
template <class T> float ext_float_difference(float a, float b);
template <class T> T ext_wide_difference(float a, float b);

template <> inline float ext_float_sum<SoftX87>(float a, float b) { return sx_float_sum(a, b); }
template <> inline float ext_float_difference<SoftX87>(float a, float b)
{
    return sx_float_difference(a, b);
}
template <> inline SoftX87 ext_wide_difference<SoftX87>(float a, float b)
{
    return sx_wide_difference(a, b);
}

// (a * b) + (c * d) and (a * b) - (c * d), every step rounded as written: two products,
// then their sum. For a type with operators of its own (the hardware x87, binary128 in the
// benchmarks) they are the expressions themselves, the x87 code the kernel had before;
// templates, so that no argument is ever converted to another type on the way. The
// software type keeps the products unpacked for the sum: always inlined, since as a call
// its eight words of operands go partly through the stack, and the kernel over it
// measured slower than with the separate operations.
template <class T> inline T ext_sum_of_products(T a, T b, T c, T d) { return a * b + c * d; }
template <class T> inline T ext_difference_of_products(T a, T b, T c, T d) { return a * b - c * d; }

SX_ALWAYS_INLINE inline SoftX87 ext_sum_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d)
{
    return sx_sum_of_products(a, b, c, d);
}
SX_ALWAYS_INLINE inline SoftX87 ext_difference_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d)
{
    return sx_difference_of_products(a, b, c, d);
}

// ---- The hardware x87 -------------------------------------------------------------------

#if DRAVOLIN_LONG_DOUBLE_IS_X87
template <> inline long double ext_from_float<long double>(float value) { return value; }
template <> inline long double ext_from_double<long double>(double value) { return value; }
template <> inline long double ext_from_int<long double>(int64_t value)
{
    return static_cast<long double>(value);
}
// More digits than the format holds; rounded once, at compile time.
template <> inline long double ext_pi<long double>() { return 3.141592653589793238462643383279502884197L; }

inline float ext_to_float(long double value) { return static_cast<float>(value); }
inline double ext_to_double(long double value) { return static_cast<double>(value); }
inline long double ext_sqrt(long double value) { return std::sqrt(value); }
inline long double ext_abs(long double value) { return std::fabs(value); }

#if DRAVOLIN_TANGENT_FROM_FPTAN
// No C library: FPTAN itself, which leaves tx = 1 on a 387 and later and a ratio of two
// values on the 8087 and 80287.
inline void ext_partial_tangent(long double theta, long double* ty, long double* tx)
{
    long double y, x;
    __asm__("fptan" : "=t"(x), "=u"(y) : "0"(theta));
    *ty = y;
    *tx = x;
}
#else
// tanl yields tan itself, so tx = 1.
inline void ext_partial_tangent(long double theta, long double* ty, long double* tx)
{
    *ty = std::tan(theta);
    *tx = 1.0L;
}
#endif

template <> inline float ext_float_sum<long double>(float a, float b)
{
    return static_cast<float>(static_cast<long double>(a) + b);
}
template <> inline float ext_float_difference<long double>(float a, float b)
{
    return static_cast<float>(static_cast<long double>(a) - b);
}
template <> inline long double ext_wide_difference<long double>(float a, float b)
{
    return static_cast<long double>(a) - b;
}
#endif
