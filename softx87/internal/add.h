// Addition and subtraction: the inline path of two normal operands, and the long forms
// (add_magnitudes, subtract_magnitudes) that add.cpp builds on for every other case.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

// |a| + |b| with the given sign; both significands normalised.
inline SoftX87 add_magnitudes(unsigned sign, int32_t exp_a, uint64_t sig_a, int32_t exp_b, uint64_t sig_b,
                              unsigned* raised)
{
    if (exp_a < exp_b) {
        int32_t e = exp_a;
        exp_a = exp_b;
        exp_b = e;
        uint64_t s = sig_a;
        sig_a = sig_b;
        sig_b = s;
    }
    U128 b = shift_right_jam_64(sig_b, static_cast<uint32_t>(exp_a - exp_b));
    uint64_t sum = sig_a + b.hi;
    uint64_t extra = b.lo;
    if (sum < sig_a) {  // carry out of the significand: one more bit, shifted down
        extra = (extra >> 1) | (extra & 1) | (sum << 63);
        sum = (sum >> 1) | INTEGER_BIT;
        ++exp_a;
    }
    return round_pack(sign, exp_a, sum, extra, raised);
}

// |a| - |b|, the result carrying sign_a when |a| >= |b|; both significands normalised.
inline SoftX87 subtract_magnitudes(unsigned sign_a, int32_t exp_a, uint64_t sig_a, int32_t exp_b, uint64_t sig_b,
                                   unsigned* raised)
{
    unsigned sign = sign_a;
    int32_t d = exp_a - exp_b;
    if (d == 0) {
        if (sig_a == sig_b) return pack(0, 0, 0);  // exact cancellation: +0 when rounding to nearest
        if (sig_a < sig_b) {
            uint64_t s = sig_a;
            sig_a = sig_b;
            sig_b = s;
            sign ^= 1;
        }
        uint64_t diff = sig_a - sig_b;  // exact; only a shift left remains
        int s = clz64(diff);
        return round_pack(sign, exp_a - s, diff << s, 0, raised);
    }
    if (d < 0) {
        exp_a = exp_b;
        uint64_t s = sig_a;
        sig_a = sig_b;
        sig_b = s;
        sign ^= 1;
        d = -d;
    }
    U128 b = shift_right_jam_64(sig_b, static_cast<uint32_t>(d));
    uint64_t lo = 0 - b.lo;
    uint64_t hi = sig_a - b.hi - (b.lo != 0);
    if (hi & INTEGER_BIT) return round_pack(sign, exp_a, hi, lo, raised);
    if (hi) {
        // Lost at most one bit when d >= 2; with d == 1 everything below is exact.
        int s = clz64(hi);
        hi = (hi << s) | (lo >> (64 - s));
        lo <<= s;
        return round_pack(sign, exp_a - s, hi, lo, raised);
    }
    int s = clz64(lo);  // only when d == 1: the difference is exact and below 2^64
    return round_pack(sign, exp_a - 64 - s, lo << s, 0, raised);
}

// a + b by the long forms above, flags raised: for two normal operands whose exponents
// are 63 or more apart, and for differences that cancel the whole upper word.
SoftX87 add_long_form(uint32_t sign_exponent_a, uint64_t sig_a, uint32_t sign_exponent_b, uint64_t sig_b);

// a + b of two normal operands, with b's sign the one to add (flipped for a subtraction).
// Nothing branches on the signs or on which operand is larger: on real data both are coin
// tosses, and compilers turn a plain select on them into a branch, so the choices are
// made with masks. The magnitudes are added or subtracted as 128-bit numbers one place
// below the top, where a sum cannot carry out; one normalisation then serves both.
SX_ALWAYS_INLINE inline SoftX87 add_normal(uint32_t sign_exponent_a, uint64_t sig_a, uint32_t sign_exponent_b,
                                           uint64_t sig_b)
{
    int32_t exp_a = static_cast<int32_t>(sign_exponent_a & 0x7FFF);
    int32_t exp_b = static_cast<int32_t>(sign_exponent_b & 0x7FFF);
    // |b| > |a|: the exponents, then the significands, compared as one two-word number.
    int32_t exp_gap = exp_a - exp_b;
    uint32_t swap = static_cast<uint32_t>(exp_gap - static_cast<int32_t>(sig_a < sig_b)) >> 31;
    uint64_t swap_mask = 0 - static_cast<uint64_t>(swap);
    uint64_t exchanged = (sig_a ^ sig_b) & swap_mask;
    uint64_t big = sig_a ^ exchanged;
    uint64_t small = sig_b ^ exchanged;
    uint32_t big_sign_exponent = sign_exponent_a ^ ((sign_exponent_a ^ sign_exponent_b) & static_cast<uint32_t>(swap_mask));
    uint32_t d = static_cast<uint32_t>((exp_gap ^ static_cast<int32_t>(swap_mask)) + static_cast<int32_t>(swap));
    if (SX_UNLIKELY(d >= 63)) return returned(add_long_form(sign_exponent_a, sig_a, sign_exponent_b, sig_b));

    // Both magnitudes halved into two words, exactly: big/2 and small * 2^-(d+1), with
    // d + 1 <= 63 so nothing falls below the lower word.
    U128 x = U128{big >> 1, big << 63};
    U128 y = U128{small >> (d + 1), small << (63 - d)};
    uint64_t subtract = ((sign_exponent_a ^ sign_exponent_b) >> 15) & 1;
    U128 r = add_or_subtract_128(x, y, subtract);  // |big| >= |small|: never below zero
    if (SX_UNLIKELY(r.hi == 0)) return returned(add_long_form(sign_exponent_a, sig_a, sign_exponent_b, sig_b));
    // A sum needs s = 0 or 1; a difference of exponents 2 or more apart s <= 2, closer
    // ones anything up to 63. Every bit is still exact.
    int s = clz64(r.hi);
    uint64_t hi = (r.hi << s) | ((r.lo >> 1) >> (63 - s));
    uint64_t lo = r.lo << s;
    int32_t exponent = static_cast<int32_t>(big_sign_exponent & 0x7FFF) + 1 - s;
    return round_pack_raise((big_sign_exponent >> 15) & 1, exponent, hi, lo);
}

// a + b (negate_b 0) or a - b (negate_b 1) when an operand is not a normal number; for
// normal ones it computes the same by the long forms.
SoftX87 add_special(SoftX87 a, SoftX87 b, unsigned negate_b);

inline SoftX87 add(SoftX87 a, SoftX87 b)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return add_special(a, b, 0);
    return add_normal(a.sign_exponent, a.significand, b.sign_exponent, b.significand);
}

inline SoftX87 subtract(SoftX87 a, SoftX87 b)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return add_special(a, b, 1);
    return add_normal(a.sign_exponent, a.significand, b.sign_exponent ^ SIGN_BIT, b.significand);
}

}  // namespace sx_detail
