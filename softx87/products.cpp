// Two products summed, when an operand is not a normal number or a product is outside
// the normal range: the operations written out, so that flags and faults come in the
// same order as from the expression itself.
#include "softx87/softx87.h"

namespace sx_detail {

SoftX87 products_long_form(uint32_t sign_exponent_a, uint64_t sig_a, uint32_t sign_exponent_b, uint64_t sig_b,
                           uint32_t sign_exponent_c, uint64_t sig_c, uint32_t sign_exponent_d, uint64_t sig_d,
                           unsigned negate_d)
{
    const SoftX87 a = sx_from_bits(static_cast<uint16_t>(sign_exponent_a), sig_a);
    const SoftX87 b = sx_from_bits(static_cast<uint16_t>(sign_exponent_b), sig_b);
    const SoftX87 c = sx_from_bits(static_cast<uint16_t>(sign_exponent_c), sig_c);
    const SoftX87 d = sx_from_bits(static_cast<uint16_t>(sign_exponent_d), sig_d);
    SoftX87 p = multiply(a, b);
    SoftX87 q = multiply(c, d);
    return negate_d ? subtract(p, q) : add(p, q);
}

}  // namespace sx_detail
