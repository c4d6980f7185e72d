// Comparisons when an operand is not a normal number. An ordered comparison (fcom) raises
// invalid for any NaN, an unordered one (fucom) only for a signalling NaN; both for the
// encodings the x87 rejects. A NaN outranks a denormal operand: no denormal flag then.
#include "softx87/softx87.h"

namespace sx_detail {

namespace {

// The magnitude as an ordered key: exponent field (a pseudo-denormal counts as exponent
// 1, where its value lies), then significand.
U128 magnitude_key(SoftX87 a)
{
    int32_t e = exponent_of(a);
    if (e == 0 && (a.significand & INTEGER_BIT)) e = 1;
    return U128{static_cast<uint64_t>(e), a.significand};
}

}  // namespace

Order compare_special(SoftX87 a, SoftX87 b, bool quiet)
{
    Kind ka = classify(a), kb = classify(b);
    if (is_nan_or_unsupported(ka) || is_nan_or_unsupported(kb)) {
        bool signals = !quiet || ka == Kind::SIGNALING_NAN || kb == Kind::SIGNALING_NAN ||
                       ka == Kind::UNSUPPORTED || kb == Kind::UNSUPPORTED;
        if (signals) raise_flags(SX_INVALID);
        return Order::UNORDERED;
    }
    if (ka == Kind::DENORMAL || kb == Kind::DENORMAL) raise_flags(SX_DENORMAL);
    if (ka == Kind::ZERO && kb == Kind::ZERO) return Order::EQUAL;
    unsigned sa = ka == Kind::ZERO ? sign_of(b) ^ 1 : sign_of(a);  // a zero sits between the signs
    unsigned sb = kb == Kind::ZERO ? sign_of(a) ^ 1 : sign_of(b);
    if (sa != sb) return sa ? Order::LESS : Order::GREATER;
    U128 ma = magnitude_key(a), mb = magnitude_key(b);
    if (ma.hi == mb.hi && ma.lo == mb.lo) return Order::EQUAL;
    return less_128(ma, mb) != static_cast<bool>(sa) ? Order::LESS : Order::GREATER;
}

}  // namespace sx_detail
