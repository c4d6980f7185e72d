// The hot operations of the software extended type, inline: the arithmetic on two
// normal operands, the conversions of values in the common ranges, the shortcuts. Each
// operation's inline path is in the header of its name, beside the .cpp of the same name
// that holds its other cases (add.h and add.cpp, store.h and store.cpp, ...).
//
// Private to softx87, included at the end of softx87.h.
#pragma once

#include <cstdint>

#include "add.h"
#include "butterfly.h"
#include "compare.h"
#include "divide.h"
#include "load.h"
#include "multiply.h"
#include "primitives.h"
#include "products.h"
#include "shortcuts.h"
#include "softx87/softx87_types.h"
#include "store.h"

inline SoftX87 operator+(SoftX87 a, SoftX87 b) { return sx_detail::add(a, b); }
inline SoftX87 operator-(SoftX87 a, SoftX87 b) { return sx_detail::subtract(a, b); }
inline SoftX87 operator*(SoftX87 a, SoftX87 b) { return sx_detail::multiply(a, b); }
inline SoftX87 operator/(SoftX87 a, SoftX87 b) { return sx_detail::divide(a, b); }

inline SoftX87 operator-(SoftX87 a)
{
    a.sign_exponent ^= sx_detail::SIGN_BIT;
    return a;
}

inline SoftX87 sx_abs(SoftX87 a)
{
    a.sign_exponent &= 0x7FFF;
    return a;
}

inline SoftX87 sx_from_bits(uint16_t sign_exponent, uint64_t significand)
{
    SoftX87 r;
    r.significand = significand;
    r.sign_exponent = sign_exponent;
    return r;
}

inline float sx_to_float(SoftX87 value) { return sx_detail::bits_float(sx_detail::to_float_bits(value)); }
inline double sx_to_double(SoftX87 value) { return sx_detail::bits_double(sx_detail::to_double_bits(value)); }
inline SoftX87 sx_from_float(float value) { return sx_detail::from_float_bits(sx_detail::float_bits(value)); }
inline SoftX87 sx_from_double(double value) { return sx_detail::from_double_bits(sx_detail::double_bits(value)); }

SX_ALWAYS_INLINE inline SoftX87 sx_sum_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d)
{
    return sx_detail::products_sum(a, b, c, d, 0);
}
SX_ALWAYS_INLINE inline SoftX87 sx_difference_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d)
{
    return sx_detail::products_sum(a, b, c, d, 1);
}

inline float sx_float_sum(float a, float b) { return sx_detail::float_sum(a, b); }
inline float sx_float_difference(float a, float b) { return sx_detail::float_difference(a, b); }
inline SoftX87 sx_wide_difference(float a, float b) { return sx_detail::wide_difference(a, b); }

inline bool operator<(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, false) == sx_detail::Order::LESS; }
inline bool operator<=(SoftX87 a, SoftX87 b)
{
    sx_detail::Order o = sx_detail::compare(a, b, false);
    return o == sx_detail::Order::LESS || o == sx_detail::Order::EQUAL;
}
inline bool operator>(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, false) == sx_detail::Order::GREATER; }
inline bool operator>=(SoftX87 a, SoftX87 b)
{
    sx_detail::Order o = sx_detail::compare(a, b, false);
    return o == sx_detail::Order::GREATER || o == sx_detail::Order::EQUAL;
}
inline bool operator==(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, true) == sx_detail::Order::EQUAL; }
inline bool operator!=(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, true) != sx_detail::Order::EQUAL; }

inline bool sx_inexact_raised() { return (sx_flags & SX_INEXACT) != 0; }
SX_ALWAYS_INLINE inline bool sx_column_twiddle(SoftX87 ur, SoftX87 ui, SxColumnTwiddle* t)
{
    return sx_detail::column_twiddle(ur, ui, t);
}
SX_ALWAYS_INLINE inline bool sx_twiddled_butterfly(float* are, float* aim, float* bre, float* bim,
                                                   const SxColumnTwiddle* t)
{
    return sx_detail::twiddled_butterfly(are, aim, bre, bim, *t);
}
SX_ALWAYS_INLINE inline bool sx_twiddled_butterfly_pair(float* are, float* aim, float* bre, float* bim, float* cre,
                                                        float* cim, float* dre, float* dim, const SxColumnTwiddle* t)
{
    return sx_detail::twiddled_butterfly_pair(are, aim, bre, bim, cre, cim, dre, dim, *t, *t);
}
SX_ALWAYS_INLINE inline bool sx_twiddled_butterfly_two_columns(float* are, float* aim, float* bre, float* bim,
                                                               float* cre, float* cim, float* dre, float* dim,
                                                               const SxColumnTwiddle* t, const SxColumnTwiddle* v)
{
    return sx_detail::twiddled_butterfly_pair(are, aim, bre, bim, cre, cim, dre, dim, *t, *v);
}
SX_ALWAYS_INLINE inline bool sx_column_twiddle_step(SxColumnTwiddle* t, const SxColumnTwiddle* w)
{
    return sx_detail::column_twiddle_step(t, *w);
}
inline void sx_column_twiddle_values(const SxColumnTwiddle* t, SoftX87* ur, SoftX87* ui)
{
    sx_detail::column_twiddle_values(*t, ur, ui);
}
SX_ALWAYS_INLINE inline bool sx_untwiddled_butterfly(float* are, float* aim, float* bre, float* bim)
{
    return sx_detail::untwiddled_butterfly(are, aim, bre, bim);
}
SX_ALWAYS_INLINE inline bool sx_twiddle_step(SoftX87* ur, SoftX87* ui, SoftX87 wr, SoftX87 wi)
{
    using namespace sx_detail;
    if (!(fusable(*ur) && fusable(*ui) && fusable(wr) && fusable(wi))) return false;
    return twiddle_step(ur, ui, wr, wi);
}
