// The float shortcuts of the kernel's butterflies: the host's own float arithmetic where
// it gives the long form's result, and the long forms (shortcuts.cpp) elsewhere.
#pragma once

#include <cfloat>
#include <cstdint>

#include "load.h"
#include "primitives.h"
#include "softx87/softx87_types.h"

namespace sx_detail {

// The shortcuts' long forms take the operands' bits: a float passed by value may travel
// through an x87 register on i686, which would quieten a signalling NaN.
float float_sum_long_form(uint32_t a, uint32_t b);
float float_difference_long_form(uint32_t a, uint32_t b);
SoftX87 wide_difference_long_form(uint32_t a, uint32_t b);

// The float exponent fields for which the host's own float sum of two such operands is
// the long form's. From 24 up both operands are multiples of 2^-126 (their ulp), so a
// nonzero sum is never subnormal; up to 253 both are below 2^127, so the sum is at most
// FLT_MAX and never overflows. No host flag can trap then but inexact.
constexpr uint32_t SHORTCUT_LOW_FIELD = 24;
constexpr uint32_t SHORTCUT_HIGH_FIELD = 253;

inline bool in_shortcut_range(uint32_t bits)
{
    return ((bits >> 23) & 0xFF) - SHORTCUT_LOW_FIELD <= SHORTCUT_HIGH_FIELD - SHORTCUT_LOW_FIELD;
}

// Raises inexact when the host's float sum r of the operands with these bits differs
// from their exact sum. Out of line: it is needed only while inexact is still clear.
void raise_float_sum_inexact(uint32_t bits_a, uint32_t bits_b, uint32_t bits_r);

// The host's float sum equals the long form's value (one rounding to 24 bits from 64 is
// the same as one straight from the exact sum, 64 >= 2*24 + 2). The long form raises only
// inexact here, exactly when the float result differs from the exact sum.
inline float host_float_sum(float a, float b, uint32_t bits_a, uint32_t bits_b)
{
#if FLT_EVAL_METHOD != 0
    // The host evaluates floats wider (i686's x87) and may keep them so even across a
    // copy of the bits: a volatile store is what makes it round to float here.
    volatile float rounded = a + b;
    float r = rounded;
#else
    float r = a + b;
#endif
    if (SX_UNLIKELY(!(sx_flags & SX_INEXACT))) raise_float_sum_inexact(bits_a, bits_b, float_bits(r));
    return r;
}

#if defined(_SOFT_FLOAT)
// Built with no floating-point unit at all (the DOS program's software path), the host
// has no float or double arithmetic of its own to take a shortcut through: the three
// shortcuts are their long forms, which give the same bits in integer arithmetic.
inline float float_sum(float a, float b) { return float_sum_long_form(float_bits(a), float_bits(b)); }
inline float float_difference(float a, float b) { return float_difference_long_form(float_bits(a), float_bits(b)); }
inline SoftX87 wide_difference(float a, float b) { return wide_difference_long_form(float_bits(a), float_bits(b)); }
#else
inline float float_sum(float a, float b)
{
    uint32_t ba = float_bits(a), bb = float_bits(b);
    if (SX_UNLIKELY(!in_shortcut_range(ba) || !in_shortcut_range(bb))) return float_sum_long_form(ba, bb);
    return host_float_sum(a, b, ba, bb);
}

inline float float_difference(float a, float b)
{
    uint32_t ba = float_bits(a), bb = float_bits(b);
    if (SX_UNLIKELY(!in_shortcut_range(ba) || !in_shortcut_range(bb))) return float_difference_long_form(ba, bb);
    return host_float_sum(a, -b, ba, bb ^ 0x80000000u);
}

inline SoftX87 wide_difference(float a, float b)
{
    // Two normal floats whose exponents differ by at most 28: their difference fits in
    // 53 bits, so the host's double subtraction is exact, and so is the long form's.
    uint32_t ba = float_bits(a), bb = float_bits(b);
    uint32_t fa = (ba >> 23) & 0xFF, fb = (bb >> 23) & 0xFF;
    uint32_t gap = fa > fb ? fa - fb : fb - fa;
    if (SX_UNLIKELY(fa - 1 >= 254 || fb - 1 >= 254 || gap > 28)) return returned(wide_difference_long_form(ba, bb));
    return from_double_bits(double_bits(static_cast<double>(a) - static_cast<double>(b)));
}

#endif

}  // namespace sx_detail
