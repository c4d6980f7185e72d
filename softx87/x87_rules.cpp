// What an encoding is, and what the x87 makes of NaN and unsupported operands.
#include "softx87/softx87.h"

namespace sx_detail {

Kind classify(SoftX87 a)
{
    int32_t e = exponent_of(a);
    uint64_t m = a.significand;
    if (e == 0) return m ? Kind::DENORMAL : Kind::ZERO;
    if (!(m & INTEGER_BIT)) return Kind::UNSUPPORTED;  // unnormal, pseudo-NaN, pseudo-infinity
    if (e != MAX_EXPONENT) return Kind::NORMAL;
    if (!(m << 1)) return Kind::INFINITE;
    return (m & QUIET_BIT) ? Kind::QUIET_NAN : Kind::SIGNALING_NAN;
}

static SoftX87 quieted(SoftX87 a)
{
    a.significand |= QUIET_BIT;
    return a;
}

static bool is_nan(Kind k) { return k == Kind::QUIET_NAN || k == Kind::SIGNALING_NAN; }

// An unsupported operand makes the operation invalid whatever the other is, and the
// result is the default NaN. Otherwise a signalling NaN raises invalid, and the result
// is a NaN operand, quieted: of two, the one with the larger significand (so a quiet one
// before a signalling one, its quiet bit being set), and of two equal ones the positive.
SoftX87 nan_result(SoftX87 a, Kind ka, SoftX87 b, Kind kb, unsigned* raised)
{
    if (ka == Kind::UNSUPPORTED || kb == Kind::UNSUPPORTED) {
        *raised |= SX_INVALID;
        return default_nan();
    }
    if (ka == Kind::SIGNALING_NAN || kb == Kind::SIGNALING_NAN) *raised |= SX_INVALID;
    if (is_nan(ka) && is_nan(kb)) {
        if (a.significand != b.significand) return quieted(a.significand > b.significand ? a : b);
        return quieted(a.sign_exponent <= b.sign_exponent ? a : b);
    }
    return quieted(is_nan(ka) ? a : b);
}

SoftX87 nan_result(SoftX87 a, Kind ka, unsigned* raised)
{
    if (ka == Kind::UNSUPPORTED) {
        *raised |= SX_INVALID;
        return default_nan();
    }
    if (ka == Kind::SIGNALING_NAN) *raised |= SX_INVALID;
    return quieted(a);
}

}  // namespace sx_detail
