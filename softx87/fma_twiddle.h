// A column's twiddle as the rounding test's lanes take it (softx87/butterfly_fma.h),
// once per column: inline, for the kernel's column loop. Compiled at the build's baseline
// only: the lanes do not include it.
#pragma once

#include <cstdint>

#include "softx87/bits.h"
#include "softx87/softx87_types.h"

namespace sx_fma_detail {

// One part: sig * 2^(e - 16383 - 63) with its sign, as hi + lo. The significand rounded
// to 53 bits (nearest even) is hi's, exact in a double; the remainder, |lo| <= 2^10
// units, is lo's; both scaled by a power of two inside the double's normal range (the
// exponent bounds), so exactly. Integer to double of at most 53 significant bits: exact,
// no flag.
inline bool twiddle_part(uint64_t sig, uint32_t sign_exponent, double* hi, double* lo)
{
    const int32_t e = static_cast<int32_t>(sign_exponent & 0x7FFFFFFFu) - 16383;
    if (e < -300 || e > 1) return false;
    const uint64_t low = sig & 0x7FFu;
    const uint64_t base = sig - low;
    const bool up = low > 0x400u || (low == 0x400u && ((base >> 11) & 1) != 0);
    const uint64_t sign = static_cast<uint64_t>(sign_exponent & 0x80000000u) << 32;
    const double scale = bits_double(sign | (static_cast<uint64_t>(e - 63 + 1023) << 52));
    *hi = (static_cast<double>(base) + (up ? 2048.0 : 0.0)) * scale;
    *lo = static_cast<double>(static_cast<int64_t>(low) - (up ? 2048 : 0)) * scale;
    return true;
}

}  // namespace sx_fma_detail

// *hi + *lo exactly each extended part of t (the significand rounded to 53 bits, and the
// 11-bit remainder). False where a part's exponent is outside 2^-300 .. 4: the lanes'
// products would not then be proven.
inline bool sx_fma_twiddle(const SxColumnTwiddle* t, double* ur_hi, double* ur_lo, double* ui_hi, double* ui_lo)
{
    return sx_fma_detail::twiddle_part(t->sig_r, t->sign_exponent_r, ur_hi, ur_lo) &&
           sx_fma_detail::twiddle_part(t->sig_i, t->sign_exponent_i, ui_hi, ui_lo);
}
