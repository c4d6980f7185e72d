// Rounding of results outside the normal exponent range, as the x87 does it with
// overflow and underflow masked: overflow gives infinity (rounding to nearest) and raises
// overflow and inexact; a tiny result is denormalised and rounded once, and raises
// underflow only when that loses bits. Tininess is judged after rounding: a value just
// below the smallest normal that rounds up to it at 64 bits is not tiny.
#include "softx87/softx87.h"

namespace sx_detail {

SoftX87 round_pack_outside(unsigned sign, int32_t exponent, uint64_t sig, uint64_t extra, unsigned* raised)
{
    if (exponent >= MAX_EXPONENT - 1) {
        if (exponent == MAX_EXPONENT - 1) {
            bool up = round_up(sig, extra);
            if (!(up && sig == ~uint64_t{0})) {
                if (extra) *raised |= SX_INEXACT;
                return pack(sign, exponent, sig + up);
            }
        }
        *raised |= SX_OVERFLOW | SX_INEXACT;
        return pack(sign, MAX_EXPONENT, INTEGER_BIT);
    }
    // Exponent 0 or below. Rounded with an unbounded exponent the value reaches the
    // smallest normal only from exponent 0 with a significand of all ones rounding up.
    bool tiny = exponent < 0 || sig != ~uint64_t{0} || !round_up(sig, extra);
    U128 d = shift_right_jam_128(U128{sig, extra}, static_cast<uint32_t>(1 - exponent));
    sig = d.hi;
    if (d.lo) {
        *raised |= tiny ? SX_INEXACT | SX_UNDERFLOW : SX_INEXACT;
        sig += round_up(sig, d.lo);
    }
    // Rounding up to 2^63 is the smallest normal: exponent field 1.
    return pack(sign, (sig & INTEGER_BIT) ? 1 : 0, sig);
}

SoftX87 round_pack_outside_raise(unsigned sign, int32_t exponent, uint64_t sig, uint64_t extra)
{
    unsigned raised = 0;
    SoftX87 r = round_pack_outside(sign, exponent, sig, extra, &raised);
    raise_flags(raised);
    return r;
}

}  // namespace sx_detail
