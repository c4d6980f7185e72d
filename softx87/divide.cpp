// Division when an operand is not a normal number.
#include "softx87/softx87.h"

namespace sx_detail {

SoftX87 div_special(SoftX87 a, SoftX87 b)
{
    Kind ka = classify(a), kb = classify(b);
    unsigned raised = 0;
    SoftX87 r;
    unsigned sign = sign_of(a) ^ sign_of(b);
    if (is_nan_or_unsupported(ka) || is_nan_or_unsupported(kb)) {
        r = nan_result(a, ka, b, kb, &raised);
    } else if (kb == Kind::ZERO) {
        // Checked before the denormal operand: the x87 raises only division by zero for
        // a denormal divided by zero.
        if (ka == Kind::ZERO) {
            raised |= SX_INVALID;
            r = default_nan();
        } else {
            if (ka != Kind::INFINITE) raised |= SX_DIVIDE_BY_ZERO;
            r = pack(sign, MAX_EXPONENT, INTEGER_BIT);
        }
    } else {
        if (ka == Kind::DENORMAL || kb == Kind::DENORMAL) raised |= SX_DENORMAL;
        if (ka == Kind::INFINITE) {
            if (kb == Kind::INFINITE) {
                raised |= SX_INVALID;
                r = default_nan();
            } else {
                r = pack(sign, MAX_EXPONENT, INTEGER_BIT);
            }
        } else if (kb == Kind::INFINITE || ka == Kind::ZERO) {
            r = pack(sign, 0, 0);
        } else {
            Unpacked ua = unpack_finite(a), ub = unpack_finite(b);
            r = divide_core(sign, ua.exponent, ua.sig, ub.exponent, ub.sig, &raised);
        }
    }
    raise_flags(raised);
    return r;
}

}  // namespace sx_detail
