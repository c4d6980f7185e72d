// Two products summed, fused where every step stays in the normal range, and by the
// separate operations (products.cpp) otherwise.
#pragma once

#include <cstdint>

#include "add.h"
#include "multiply.h"
#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

// a*b + c*d (negate_d 0) or a*b - c*d (negate_d 1) by the separate operations, the left
// product first: every case the fused form below does not take. The operands come as
// their words, not as values of the type: WebAssembly's C ABI passes a structure by
// pointer to a copy in memory, and for the sake of this rare call the compiler then kept
// the operands of the hot path in memory as well (on x86-64 and the others a 16-byte
// structure travels in two registers either way).
SoftX87 products_long_form(uint32_t sign_exponent_a, uint64_t sig_a, uint32_t sign_exponent_b, uint64_t sig_b,
                           uint32_t sign_exponent_c, uint64_t sig_c, uint32_t sign_exponent_d, uint64_t sig_d,
                           unsigned negate_d);

// products_long_form with the operands as values.
SX_ALWAYS_INLINE inline SoftX87 products_long_form(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, unsigned negate_d)
{
    return products_long_form(a.sign_exponent, a.significand, b.sign_exponent, b.significand, c.sign_exponent,
                              c.significand, d.sign_exponent, d.significand, negate_d);
}

// a*b + c*d or a*b - c*d, every step rounded as by the separate operations: each product
// rounded to 64 bits, then the sum. Four normal operands whose products round to normal
// values raise nothing but inexact before the sum, so the products need no flags of their
// own, no packing, and no test of the sum's operands: they go to the add core as fields.
// Anything else (a special operand, a product outside the normal range) takes the
// separate operations, which raise and fault exactly as written out.
SX_ALWAYS_INLINE inline SoftX87 products_sum(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, unsigned negate_d)
{
    // One test for both pairs: the two results combined as numbers, not by a second branch.
    unsigned normal = static_cast<unsigned>(both_normal(a, b)) & static_cast<unsigned>(both_normal(c, d));
    if (SX_UNLIKELY(!normal)) return returned(products_long_form(a, b, c, d, negate_d));
    WideProduct p = wide_product(a, b);
    WideProduct q = wide_product(c, d);
    // Both in the rounding range, so neither product overflows or is tiny. One test for
    // both, as above.
    uint32_t outside_p = !in_rounding_range(p.exponent);
    uint32_t outside_q = !in_rounding_range(q.exponent);
    if (SX_UNLIKELY(outside_p | outside_q)) return returned(products_long_form(a, b, c, d, negate_d));
    raise_inexact((p.lo | q.lo) != 0);
    uint64_t sig_p = p.hi, sig_q = q.hi;
    round_significand(&sig_p, &p.exponent, p.lo);
    round_significand(&sig_q, &q.exponent, q.lo);
    uint32_t sign_exponent_p = (p.sign << 15) | static_cast<uint32_t>(p.exponent);
    uint32_t sign_exponent_q = ((q.sign ^ negate_d) << 15) | static_cast<uint32_t>(q.exponent);
    return add_normal(sign_exponent_p, sig_p, sign_exponent_q, sig_q);
}

}  // namespace sx_detail
