// Rounding a finite nonzero value to float or double, as fstp m32 / m64 stores it: to
// nearest even, to a subnormal where the value is below the format's normal range (raising
// underflow when tiny after rounding and inexact), to infinity above it (raising overflow
// and inexact). A store raises no denormal flag, whatever the value.
#include "internal/narrow.h"

namespace sx_detail {

uint64_t narrow_finite(SoftX87 a, const NarrowFormat& format, unsigned* raised)
{
    Unpacked u = unpack_finite(a);
    const int fraction_bits = format.fraction_bits;
    const int drop = 63 - fraction_bits;  // significand bits below the narrow one
    uint64_t sign = static_cast<uint64_t>(u.sign) << format.sign_shift;
    uint64_t infinity = static_cast<uint64_t>(format.max_field + 1) << fraction_bits;
    int32_t field = u.exponent - format.rebias;
    uint64_t kept = u.sig >> drop;
    uint64_t low = u.sig << (64 - drop);
    if (field >= 1) {
        if (field > format.max_field) {
            *raised |= SX_OVERFLOW | SX_INEXACT;
            return sign | infinity;
        }
        uint64_t bits = (static_cast<uint64_t>(field - 1) << fraction_bits) + kept;
        if (low) {
            *raised |= SX_INEXACT;
            bits += round_up(kept, low);
            if (bits >= infinity) *raised |= SX_OVERFLOW;
        }
        return sign | bits;
    }
    uint64_t all_ones = (uint64_t{2} << fraction_bits) - 1;
    bool tiny = !(field == 0 && kept == all_ones && round_up(kept, low));
    U128 d = shift_right_jam_128(U128{u.sig, 0}, static_cast<uint32_t>(drop + 1 - field));
    uint64_t bits = d.hi;
    if (d.lo) {
        *raised |= tiny ? SX_INEXACT | SX_UNDERFLOW : SX_INEXACT;
        bits += round_up(d.hi, d.lo);  // up to the smallest normal: the field becomes 1
    }
    return sign | bits;
}

uint64_t narrow_special(SoftX87 a, const NarrowFormat& format)
{
    unsigned raised = 0;
    uint64_t sign = static_cast<uint64_t>(sign_of(a)) << format.sign_shift;
    uint64_t infinity = static_cast<uint64_t>(format.max_field + 1) << format.fraction_bits;
    uint64_t quiet = uint64_t{1} << (format.fraction_bits - 1);
    uint64_t bits;
    switch (classify(a)) {
    case Kind::ZERO:
        bits = sign;
        break;
    case Kind::INFINITE:
        bits = sign | infinity;
        break;
    case Kind::SIGNALING_NAN:
        raised |= SX_INVALID;
        [[fallthrough]];  // quieted, keeping the top of the payload
    case Kind::QUIET_NAN:
        bits = sign | infinity | quiet | ((a.significand << 1) >> (64 - format.fraction_bits));
        break;
    case Kind::UNSUPPORTED:
        raised |= SX_INVALID;
        bits = (uint64_t{1} << format.sign_shift) | infinity | quiet;  // the default NaN
        break;
    default:
        bits = narrow_finite(a, format, &raised);
        break;
    }
    raise_flags(raised);
    return bits;
}

uint32_t to_float_bits_special(uint32_t sign_exponent, uint64_t significand)
{
    return static_cast<uint32_t>(narrow_special(sx_from_bits(static_cast<uint16_t>(sign_exponent), significand),
                                                FLOAT_FORMAT));
}
uint64_t to_double_bits_special(SoftX87 a) { return narrow_special(a, DOUBLE_FORMAT); }

uint32_t to_float_overflow(uint32_t infinity_bits)
{
    raise_flags(SX_OVERFLOW | SX_INEXACT);
    return infinity_bits;
}

}  // namespace sx_detail
