// Multiplication: the inline path of two normal operands, and the long form
// (multiply_core) that multiply.cpp builds on for every other case.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

inline SoftX87 multiply_core(unsigned sign, int32_t exp_a, uint64_t sig_a, int32_t exp_b, uint64_t sig_b,
                             unsigned* raised)
{
    U128 p = mul_64x64(sig_a, sig_b);  // in [2^126, 2^128)
    int32_t exponent = exp_a + exp_b - BIAS + 1;
    if (!(p.hi & INTEGER_BIT)) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
        --exponent;
    }
    return round_pack(sign, exponent, p.hi, p.lo, raised);
}

// a * b when an operand is not a normal number; for normal ones the same by the long form.
SoftX87 mul_special(SoftX87 a, SoftX87 b);

// The product of two normal operands, normalised but not yet rounded: hi has its integer
// bit set, lo holds what lies below, and the exponent may be outside the normal range.
struct WideProduct {
    unsigned sign;
    int32_t exponent;
    uint64_t hi;
    uint64_t lo;
};

SX_ALWAYS_INLINE inline WideProduct wide_product(SoftX87 a, SoftX87 b)
{
    U128 p = mul_64x64(a.significand, b.significand);  // in [2^126, 2^128)
    // One place up when the product is below 2^127: a coin toss on real data, so shifted
    // by the bit rather than branched on.
    uint64_t low = (p.hi >> 63) ^ 1;
    uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    uint64_t lo = p.lo << low;
    int32_t exponent = exponent_of(a) + exponent_of(b) - BIAS + 1 - static_cast<int32_t>(low);
    return WideProduct{sign_of(a) ^ sign_of(b), exponent, hi, lo};
}

inline SoftX87 multiply(SoftX87 a, SoftX87 b)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return mul_special(a, b);
    WideProduct p = wide_product(a, b);
    return round_pack_raise(p.sign, p.exponent, p.hi, p.lo);
}

}  // namespace sx_detail
