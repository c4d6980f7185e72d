// Division: the core for two normalised significands, inline for two normal operands,
// and what divide.cpp does with every other case.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

inline SoftX87 divide_core(unsigned sign, int32_t exp_a, uint64_t sig_a, int32_t exp_b, uint64_t sig_b,
                           unsigned* raised)
{
    int32_t exponent = exp_a - exp_b + BIAS;
    uint64_t hi, lo;
    if (sig_a < sig_b) {  // quotient sig_a * 2^64 / sig_b in [2^63, 2^64)
        hi = sig_a;
        lo = 0;
        --exponent;
    } else {  // quotient sig_a * 2^63 / sig_b in [2^63, 2^64)
        hi = sig_a >> 1;
        lo = sig_a << 63;
    }
    uint64_t r;
    uint64_t q = div_128_by_64(hi, lo, sig_b, &r);
    // The remainder against half the divisor gives the round bit; any remainder is
    // sticky. A quotient of two 64-bit significands is never exactly halfway between two
    // 64-bit ones, so the remainder is never exactly half the divisor.
    uint64_t extra = 0;
    if (r) extra = r < sig_b - r ? 1 : HALF | 1;
    return round_pack(sign, exponent, q, extra, raised);
}

// a / b when an operand is not a normal number; for normal ones the same by the core.
SoftX87 div_special(SoftX87 a, SoftX87 b);

inline SoftX87 divide(SoftX87 a, SoftX87 b)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return div_special(a, b);
    unsigned raised = 0;
    SoftX87 r = divide_core(sign_of(a) ^ sign_of(b), exponent_of(a), a.significand, exponent_of(b),
                            b.significand, &raised);
    raise_flags(raised);
    return r;
}

}  // namespace sx_detail
