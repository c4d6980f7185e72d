// Addition and subtraction when an operand is not a normal number.
#include "softx87/softx87.h"

namespace sx_detail {

// Flags collect in a local and reach raise_flags in one call, once the result is complete.
SoftX87 add_special(SoftX87 a, SoftX87 b, unsigned negate_b)
{
    Kind ka = classify(a), kb = classify(b);
    unsigned raised = 0;
    SoftX87 r;
    // NaNs and rejected encodings go first, so a denormal operand beside one adds no denormal flag
    // here.
    if (is_nan_or_unsupported(ka) || is_nan_or_unsupported(kb)) {
        r = nan_result(a, ka, b, kb, &raised);  // a NaN b keeps its sign in a - b
    } else {
        if (ka == Kind::DENORMAL || kb == Kind::DENORMAL) raised |= SX_DENORMAL;
        // Folding negate_b into b's sign turns a - b into a + (-b), so every case below handles
        // only addition.
        unsigned sign_a = sign_of(a), sign_b = sign_of(b) ^ negate_b;
        if (ka == Kind::INFINITE) {
            if (kb == Kind::INFINITE && sign_a != sign_b) {
                raised |= SX_INVALID;
                r = default_nan();
            } else {
                r = pack(sign_a, MAX_EXPONENT, INTEGER_BIT);
            }
        } else if (kb == Kind::INFINITE) {
            r = pack(sign_b, MAX_EXPONENT, INTEGER_BIT);
        } else if (ka == Kind::ZERO && kb == Kind::ZERO) {
            // For example, -0 - (+0) gives 1 & 1, so -0, while +0 - (+0) gives 0 & 1, so +0.
            r = pack(sign_a & sign_b, 0, 0);  // -0 only for -0 + -0, rounding to nearest
        } else if (kb == Kind::ZERO || ka == Kind::ZERO) {
            // The other operand alone, repacked: a pseudo-denormal comes out normal.
            Unpacked u = unpack_finite(ka == Kind::ZERO ? b : a);
            r = round_pack(ka == Kind::ZERO ? sign_b : sign_a, u.exponent, u.sig, 0, &raised);
        } else {
            // Both are finite and nonzero here; the magnitude routines need the normalised
            // significands that unpacking gives.
            Unpacked ua = unpack_finite(a), ub = unpack_finite(b);
            r = sign_a == sign_b ? add_magnitudes(sign_a, ua.exponent, ua.sig, ub.exponent, ub.sig, &raised)
                                 : subtract_magnitudes(sign_a, ua.exponent, ua.sig, ub.exponent, ub.sig, &raised);
        }
    }
    raise_flags(raised);
    return r;
}

// The operands must be normal, since nothing is classified here, and b's sign must already be
// flipped for a subtraction.
SoftX87 add_long_form(uint32_t sign_exponent_a, uint64_t sig_a, uint32_t sign_exponent_b, uint64_t sig_b)
{
    unsigned sign_a = (sign_exponent_a >> 15) & 1;
    int32_t exp_a = sign_exponent_a & 0x7FFF, exp_b = sign_exponent_b & 0x7FFF;
    unsigned raised = 0;
    // Differing sign bits mean subtracting magnitudes: 0x3FFF and 0xBFFF differ in bit 15.
    // subtract_magnitudes flips sign_a itself when b is larger.
    SoftX87 r = (sign_exponent_a ^ sign_exponent_b) & SIGN_BIT
                    ? subtract_magnitudes(sign_a, exp_a, sig_a, exp_b, sig_b, &raised)
                    : add_magnitudes(sign_a, exp_a, sig_a, exp_b, sig_b, &raised);
    raise_flags(raised);
    return r;
}

}  // namespace sx_detail
