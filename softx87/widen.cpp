// Loading a float or double that is not a normal number, as fld m32 / m64 does: zeros and
// infinities as they are, subnormals normalised (raising the denormal flag), NaNs with
// their payload at the top of the significand, a signalling one quieted with invalid.
#include "internal/narrow.h"

namespace sx_detail {

namespace {

SoftX87 widen_special(uint64_t bits, const NarrowFormat& format)
{
    unsigned sign = static_cast<unsigned>(bits >> format.sign_shift) & 1;
    uint64_t fraction = bits & ((uint64_t{1} << format.fraction_bits) - 1);
    bool top = ((bits >> format.fraction_bits) & 1) != 0;  // exponent field all ones, else zero
    unsigned raised = 0;
    SoftX87 r;
    if (!top) {
        if (fraction == 0) return pack(sign, 0, 0);
        raised |= SX_DENORMAL;
        int s = clz64(fraction);
        // fraction 2^(1 - bias - fraction_bits) as (fraction << s) 2^(exponent - BIAS - 63)
        int32_t exponent = 64 + format.rebias - format.fraction_bits - s;
        r = pack(sign, exponent, fraction << s);
    } else if (fraction == 0) {
        r = pack(sign, MAX_EXPONENT, INTEGER_BIT);
    } else {
        if (!(fraction >> (format.fraction_bits - 1))) raised |= SX_INVALID;
        r = pack(sign, MAX_EXPONENT, INTEGER_BIT | QUIET_BIT | (fraction << (63 - format.fraction_bits)));
    }
    raise_flags(raised);
    return r;
}

}  // namespace

SoftX87 from_float_bits_special(uint32_t bits) { return widen_special(bits, FLOAT_FORMAT); }
SoftX87 from_double_bits_special(uint64_t bits) { return widen_special(bits, DOUBLE_FORMAT); }

}  // namespace sx_detail
