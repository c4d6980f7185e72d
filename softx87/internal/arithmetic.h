// The hot operations of the software extended type, inline: the arithmetic on two
// normal operands, the conversions of values in the common ranges, the shortcuts. Every
// other case is handed to a function in internal/special.h.
//
// Private to softx87, included at the end of softx87.h.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "primitives.h"
#include "special.h"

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

inline SoftX87 multiply_core(unsigned sign, int32_t exp_a, uint64_t sig_a, int32_t exp_b, uint64_t sig_b,
                             unsigned* raised)
{
    U128 p = mul_64x64(sig_a, sig_b);  // in [2^126, 2^128)
    int32_t exponent = exp_a + exp_b - BIAS + 1;
    if (!(p.hi & INTEGER_BIT)) {
        p.hi = (p.hi << 1) | (p.lo >> 63);
        p.lo <<= 1;
        --exponent;
    }
    return round_pack(sign, exponent, p.hi, p.lo, raised);
}

inline SoftX87 divide_core(unsigned sign, int32_t exp_a, uint64_t sig_a, int32_t exp_b, uint64_t sig_b,
                           unsigned* raised)
{
    int32_t exponent = exp_a - exp_b + BIAS;
    uint64_t hi, lo;
    if (sig_a < sig_b) {  // quotient sig_a * 2^64 / sig_b in [2^63, 2^64)
        hi = sig_a;
        lo = 0;
        --exponent;
    } else {  // quotient sig_a * 2^63 / sig_b in [2^63, 2^64)
        hi = sig_a >> 1;
        lo = sig_a << 63;
    }
    uint64_t r;
    uint64_t q = div_128_by_64(hi, lo, sig_b, &r);
    // The remainder against half the divisor gives the round bit; any remainder is
    // sticky. A quotient of two 64-bit significands is never exactly halfway between two
    // 64-bit ones, so the remainder is never exactly half the divisor.
    uint64_t extra = 0;
    if (r) extra = r < sig_b - r ? 1 : HALF | 1;
    return round_pack(sign, exponent, q, extra, raised);
}

// a + b by the long forms above, flags raised: for two normal operands whose exponents
// are 64 or more apart, and for differences that cancel the whole upper word.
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
    if (SX_UNLIKELY(d >= 63)) return add_long_form(sign_exponent_a, sig_a, sign_exponent_b, sig_b);

    // Both magnitudes halved into two words, exactly: big/2 and small * 2^-(d+1), with
    // d + 1 <= 63 so nothing falls below the lower word.
    U128 x = U128{big >> 1, big << 63};
    U128 y = U128{small >> (d + 1), small << (63 - d)};
    uint64_t subtract = ((sign_exponent_a ^ sign_exponent_b) >> 15) & 1;
    U128 r = add_or_subtract_128(x, y, subtract);  // |big| >= |small|: never below zero
    if (SX_UNLIKELY(r.hi == 0)) return add_long_form(sign_exponent_a, sig_a, sign_exponent_b, sig_b);
    // A sum needs s = 0 or 1; a difference of exponents 2 or more apart s <= 2, closer
    // ones anything up to 63. Every bit is still exact.
    int s = clz64(r.hi);
    uint64_t hi = (r.hi << s) | ((r.lo >> 1) >> (63 - s));
    uint64_t lo = r.lo << s;
    int32_t exponent = static_cast<int32_t>(big_sign_exponent & 0x7FFF) + 1 - s;
    return round_pack_raise((big_sign_exponent >> 15) & 1, exponent, hi, lo);
}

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

// The product of two normal operands, normalised but not yet rounded: hi has its integer
// bit set, lo holds what lies below, and the exponent may be outside the normal range.
struct WideProduct {
    unsigned sign;
    int32_t exponent;
    uint64_t hi;
    uint64_t lo;
};

SX_ALWAYS_INLINE inline WideProduct wide_product(SoftX87 a, SoftX87 b)
{
    U128 p = mul_64x64(a.significand, b.significand);  // in [2^126, 2^128)
    // One place up when the product is below 2^127: a coin toss on real data, so shifted
    // by the bit rather than branched on.
    uint64_t low = (p.hi >> 63) ^ 1;
    uint64_t hi = (p.hi << low) | ((p.lo >> 63) & low);
    uint64_t lo = p.lo << low;
    int32_t exponent = exponent_of(a) + exponent_of(b) - BIAS + 1 - static_cast<int32_t>(low);
    return WideProduct{sign_of(a) ^ sign_of(b), exponent, hi, lo};
}

inline SoftX87 multiply(SoftX87 a, SoftX87 b)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return mul_special(a, b);
    WideProduct p = wide_product(a, b);
    return round_pack_raise(p.sign, p.exponent, p.hi, p.lo);
}

// a*b + c*d (negate_d 0) or a*b - c*d (negate_d 1) by the separate operations, the left
// product first: every case the fused form below does not take. The operands come as
// their words, not as values of the type: WebAssembly's C ABI passes a structure by
// pointer to a copy in memory, and for the sake of this rare call the compiler then kept
// the operands of the hot path in memory as well (on x86-64 and the others a 16-byte
// structure travels in two registers either way).
SoftX87 products_long_form(uint32_t sign_exponent_a, uint64_t sig_a, uint32_t sign_exponent_b, uint64_t sig_b,
                           uint32_t sign_exponent_c, uint64_t sig_c, uint32_t sign_exponent_d, uint64_t sig_d,
                           unsigned negate_d);

// products_long_form with the operands as values.
SX_ALWAYS_INLINE inline SoftX87 products_long_form(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, unsigned negate_d)
{
    return products_long_form(a.sign_exponent, a.significand, b.sign_exponent, b.significand, c.sign_exponent,
                              c.significand, d.sign_exponent, d.significand, negate_d);
}

// a*b + c*d or a*b - c*d, every step rounded as by the separate operations: each product
// rounded to 64 bits, then the sum. Four normal operands whose products round to normal
// values raise nothing but inexact before the sum, so the products need no flags of their
// own, no packing, and no test of the sum's operands: they go to the add core as fields.
// Anything else (a special operand, a product outside the normal range) takes the
// separate operations, which raise and fault exactly as written out.
SX_ALWAYS_INLINE inline SoftX87 products_sum(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, unsigned negate_d)
{
    // One test for both pairs: the two results combined as numbers, not by a second branch.
    unsigned normal = static_cast<unsigned>(both_normal(a, b)) & static_cast<unsigned>(both_normal(c, d));
    if (SX_UNLIKELY(!normal)) return products_long_form(a, b, c, d, negate_d);
    WideProduct p = wide_product(a, b);
    WideProduct q = wide_product(c, d);
    // Exponents 1 .. 0x7FFD before rounding: a carry out of the rounding reaches 0x7FFE
    // at most, still normal, so neither product overflows or is tiny.
    uint32_t outside_p = static_cast<uint32_t>(p.exponent - 1) >= 0x7FFD;
    uint32_t outside_q = static_cast<uint32_t>(q.exponent - 1) >= 0x7FFD;
    if (SX_UNLIKELY(outside_p | outside_q)) return products_long_form(a, b, c, d, negate_d);
    raise_inexact((p.lo | q.lo) != 0);
    uint64_t sig_p = p.hi + round_up(p.hi, p.lo);
    uint64_t sig_q = q.hi + round_up(q.hi, q.lo);
    if (SX_UNLIKELY(sig_p == 0)) {  // carried out: 1.111...1 became 10.000...0
        sig_p = INTEGER_BIT;
        ++p.exponent;
    }
    if (SX_UNLIKELY(sig_q == 0)) {
        sig_q = INTEGER_BIT;
        ++q.exponent;
    }
    uint32_t sign_exponent_p = (p.sign << 15) | static_cast<uint32_t>(p.exponent);
    uint32_t sign_exponent_q = ((q.sign ^ negate_d) << 15) | static_cast<uint32_t>(q.exponent);
    return add_normal(sign_exponent_p, sig_p, sign_exponent_q, sig_q);
}

inline SoftX87 divide(SoftX87 a, SoftX87 b)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return div_special(a, b);
    unsigned raised = 0;
    SoftX87 r = divide_core(sign_of(a) ^ sign_of(b), exponent_of(a), a.significand, exponent_of(b),
                            b.significand, &raised);
    raise_flags(raised);
    return r;
}

// Float's exponent bias against the format's: a float exponent field f is the
// format's f + FLOAT_REBIAS.
constexpr int32_t FLOAT_REBIAS = BIAS - 127;
constexpr int32_t DOUBLE_REBIAS = BIAS - 1023;

// Overflow of a store to float from a normal exponent: infinity, raising overflow and
// inexact (a fault where the handler is installed).
uint32_t to_float_overflow(uint32_t infinity_bits);

inline uint32_t to_float_bits(SoftX87 a)
{
    // A normal value whose exponent is a float's normal one: round off 40 bits. The
    // increment carries into the exponent field by itself, up to infinity at the top.
    uint32_t f = static_cast<uint32_t>(exponent_of(a) - FLOAT_REBIAS);
    if (SX_UNLIKELY(f - 1 >= 254 || static_cast<int64_t>(a.significand) >= 0)) return to_float_bits_special(a.sign_exponent, a.significand);
    uint64_t m = a.significand;
    uint32_t bits = (static_cast<uint32_t>(sign_of(a)) << 31) + ((f - 1) << 23) + static_cast<uint32_t>(m >> 40);
    uint64_t low = m & 0xFFFFFFFFFFu;
    bits += low > 0x8000000000u - ((m >> 40) & 1);  // never with low == 0
    if (SX_UNLIKELY((bits & 0x7F800000u) == 0x7F800000u)) return to_float_overflow(bits);
    raise_inexact(low != 0);
    return bits;
}

inline uint64_t to_double_bits(SoftX87 a)
{
    uint32_t f = static_cast<uint32_t>(exponent_of(a) - DOUBLE_REBIAS);
    if (SX_UNLIKELY(f - 1 >= 2046 || static_cast<int64_t>(a.significand) >= 0)) return to_double_bits_special(a);
    uint64_t m = a.significand;
    uint64_t bits = (static_cast<uint64_t>(sign_of(a)) << 63) + (static_cast<uint64_t>(f - 1) << 52) + (m >> 11);
    uint64_t low = m & 0x7FF;
    if (low) {
        unsigned raised = SX_INEXACT;
        bits += low > 0x400u - ((m >> 11) & 1);
        if (SX_UNLIKELY((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u)) raised |= SX_OVERFLOW;
        raise_flags(raised);
    }
    return bits;
}

inline SoftX87 from_float_bits(uint32_t bits)
{
    uint32_t f = (bits >> 23) & 0xFF;
    if (SX_UNLIKELY(f - 1 >= 254)) return from_float_bits_special(bits);
    return pack(bits >> 31, static_cast<int32_t>(f) + FLOAT_REBIAS,
                static_cast<uint64_t>(bits & 0x7FFFFFu) << 40 | INTEGER_BIT);
}

inline SoftX87 from_double_bits(uint64_t bits)
{
    uint32_t f = static_cast<uint32_t>(bits >> 52) & 0x7FF;
    if (SX_UNLIKELY(f - 1 >= 2046)) return from_double_bits_special(bits);
    return pack(static_cast<unsigned>(bits >> 63), static_cast<int32_t>(f) + DOUBLE_REBIAS, (bits << 11) | INTEGER_BIT);
}

inline uint32_t float_bits(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline float bits_float(uint32_t b)
{
    float x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

inline uint64_t double_bits(double x)
{
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

inline double bits_double(uint64_t b)
{
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// The float exponent fields for which the host's own float sum of two such operands is
// the long form's. From 24 up both operands are multiples of 2^-126 (their ulp), so a
// nonzero sum is never subnormal; up to 253 both are below 2^127, so the sum is at most
// FLT_MAX and never overflows. No host flag can trap then but inexact.
constexpr uint32_t SHORTCUT_LOW_FIELD = 24;
constexpr uint32_t SHORTCUT_HIGH_FIELD = 253;

inline bool in_shortcut_range(uint32_t bits)
{
    return ((bits >> 23) & 0xFF) - SHORTCUT_LOW_FIELD <= SHORTCUT_HIGH_FIELD - SHORTCUT_LOW_FIELD;
}

// Raises inexact when the host's float sum r of the operands with these bits differs
// from their exact sum. Out of line: it is needed only while inexact is still clear.
void raise_float_sum_inexact(uint32_t bits_a, uint32_t bits_b, uint32_t bits_r);

// The host's float sum equals the long form's value (one rounding to 24 bits from 64 is
// the same as one straight from the exact sum, 64 >= 2*24 + 2). The long form raises only
// inexact here, exactly when the float result differs from the exact sum.
inline float host_float_sum(float a, float b, uint32_t bits_a, uint32_t bits_b)
{
#if FLT_EVAL_METHOD != 0
    // The host evaluates floats wider (i686's x87) and may keep them so even across a
    // copy of the bits: a volatile store is what makes it round to float here.
    volatile float rounded = a + b;
    float r = rounded;
#else
    float r = a + b;
#endif
    if (SX_UNLIKELY(!(sx_flags & SX_INEXACT))) raise_float_sum_inexact(bits_a, bits_b, float_bits(r));
    return r;
}

#if defined(_SOFT_FLOAT)
// Built with no floating-point unit at all (the DOS program's software path), the host
// has no float or double arithmetic of its own to take a shortcut through: the three
// shortcuts are their long forms, which give the same bits in integer arithmetic.
inline float float_sum(float a, float b) { return float_sum_slow(float_bits(a), float_bits(b)); }
inline float float_difference(float a, float b) { return float_difference_slow(float_bits(a), float_bits(b)); }
inline SoftX87 wide_difference(float a, float b) { return wide_difference_slow(float_bits(a), float_bits(b)); }
#else
inline float float_sum(float a, float b)
{
    uint32_t ba = float_bits(a), bb = float_bits(b);
    if (SX_UNLIKELY(!in_shortcut_range(ba) || !in_shortcut_range(bb))) return float_sum_slow(ba, bb);
    return host_float_sum(a, b, ba, bb);
}

inline float float_difference(float a, float b)
{
    uint32_t ba = float_bits(a), bb = float_bits(b);
    if (SX_UNLIKELY(!in_shortcut_range(ba) || !in_shortcut_range(bb))) return float_difference_slow(ba, bb);
    return host_float_sum(a, -b, ba, bb ^ 0x80000000u);
}

inline SoftX87 wide_difference(float a, float b)
{
    // Two normal floats whose exponents differ by at most 28: their difference fits in
    // 53 bits, so the host's double subtraction is exact, and so is the long form's.
    uint32_t ba = float_bits(a), bb = float_bits(b);
    uint32_t fa = (ba >> 23) & 0xFF, fb = (bb >> 23) & 0xFF;
    uint32_t gap = fa > fb ? fa - fb : fb - fa;
    if (SX_UNLIKELY(fa - 1 >= 254 || fb - 1 >= 254 || gap > 28)) return wide_difference_slow(ba, bb);
    return from_double_bits(double_bits(static_cast<double>(a) - static_cast<double>(b)));
}
#endif

}  // namespace sx_detail

inline SoftX87 operator+(SoftX87 a, SoftX87 b) { return sx_detail::add(a, b); }
inline SoftX87 operator-(SoftX87 a, SoftX87 b) { return sx_detail::subtract(a, b); }
inline SoftX87 operator*(SoftX87 a, SoftX87 b) { return sx_detail::multiply(a, b); }
inline SoftX87 operator/(SoftX87 a, SoftX87 b) { return sx_detail::divide(a, b); }

inline SoftX87 operator-(SoftX87 a)
{
    a.sign_exponent ^= sx_detail::SIGN_BIT;
    return a;
}

inline SoftX87 sx_abs(SoftX87 a)
{
    a.sign_exponent &= 0x7FFF;
    return a;
}

inline SoftX87 sx_from_bits(uint16_t sign_exponent, uint64_t significand)
{
    SoftX87 r;
    r.significand = significand;
    r.sign_exponent = sign_exponent;
    return r;
}

inline float sx_to_float(SoftX87 value) { return sx_detail::bits_float(sx_detail::to_float_bits(value)); }
inline double sx_to_double(SoftX87 value) { return sx_detail::bits_double(sx_detail::to_double_bits(value)); }
inline SoftX87 sx_from_float(float value) { return sx_detail::from_float_bits(sx_detail::float_bits(value)); }
inline SoftX87 sx_from_double(double value) { return sx_detail::from_double_bits(sx_detail::double_bits(value)); }

SX_ALWAYS_INLINE inline SoftX87 sx_sum_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d)
{
    return sx_detail::products_sum(a, b, c, d, 0);
}
SX_ALWAYS_INLINE inline SoftX87 sx_difference_of_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d)
{
    return sx_detail::products_sum(a, b, c, d, 1);
}

inline float sx_float_sum(float a, float b) { return sx_detail::float_sum(a, b); }
inline float sx_float_difference(float a, float b) { return sx_detail::float_difference(a, b); }
inline SoftX87 sx_wide_difference(float a, float b) { return sx_detail::wide_difference(a, b); }

// Comparisons of two normal values need no flags and no special rules.
namespace sx_detail {
inline Order compare(SoftX87 a, SoftX87 b, bool quiet)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return compare_special(a, b, quiet);
    if ((a.sign_exponent ^ b.sign_exponent) & SIGN_BIT) return sign_of(a) ? Order::LESS : Order::GREATER;
    bool less, equal;
    if (a.sign_exponent != b.sign_exponent) {
        less = a.sign_exponent < b.sign_exponent;
        equal = false;
    } else {
        less = a.significand < b.significand;
        equal = a.significand == b.significand;
    }
    if (equal) return Order::EQUAL;
    return (less != static_cast<bool>(sign_of(a))) ? Order::LESS : Order::GREATER;
}
}  // namespace sx_detail

inline bool operator<(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, false) == sx_detail::Order::LESS; }
inline bool operator<=(SoftX87 a, SoftX87 b)
{
    sx_detail::Order o = sx_detail::compare(a, b, false);
    return o == sx_detail::Order::LESS || o == sx_detail::Order::EQUAL;
}
inline bool operator>(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, false) == sx_detail::Order::GREATER; }
inline bool operator>=(SoftX87 a, SoftX87 b)
{
    sx_detail::Order o = sx_detail::compare(a, b, false);
    return o == sx_detail::Order::GREATER || o == sx_detail::Order::EQUAL;
}
inline bool operator==(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, true) == sx_detail::Order::EQUAL; }
inline bool operator!=(SoftX87 a, SoftX87 b) { return sx_detail::compare(a, b, true) != sx_detail::Order::EQUAL; }
