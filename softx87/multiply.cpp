// Multiplication when an operand is not a normal number.
#include "softx87/softx87.h"

namespace sx_detail {

// Classifies both operands, settles NaN, infinity and zero cases directly, and passes only finite
// nonzero pairs to multiply_core, gathering flags locally to raise them once at the end.
SoftX87 mul_special(SoftX87 a, SoftX87 b)
{
    Kind ka = classify(a), kb = classify(b);
    unsigned raised = 0;
    SoftX87 r;
    if (is_nan_or_unsupported(ka) || is_nan_or_unsupported(kb)) {
        r = nan_result(a, ka, b, kb, &raised);
    } else {
        // A NaN or unsupported operand suppresses this flag, but a denormal times infinity or zero
        // still sets it.
        if (ka == Kind::DENORMAL || kb == Kind::DENORMAL) raised |= SX_DENORMAL;
        unsigned sign = sign_of(a) ^ sign_of(b);
        // Tested before zero, since infinity times zero is invalid rather than a signed zero.
        if (ka == Kind::INFINITE || kb == Kind::INFINITE) {
            if (ka == Kind::ZERO || kb == Kind::ZERO) {
                raised |= SX_INVALID;
                r = default_nan();
            } else {
                r = pack(sign, MAX_EXPONENT, INTEGER_BIT);
            }
        } else if (ka == Kind::ZERO || kb == Kind::ZERO) {
            r = pack(sign, 0, 0);
        } else {
            Unpacked ua = unpack_finite(a), ub = unpack_finite(b);
            r = multiply_core(sign, ua.exponent, ua.sig, ub.exponent, ub.sig, &raised);
        }
    }
    raise_flags(raised);
    return r;
}

}  // namespace sx_detail
