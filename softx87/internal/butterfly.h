// The kernel's twiddled butterfly and its twiddle recurrence, fused: every operation of
// the separate ones (two wide differences, two float sums, four products, two sums, two
// stores to float) over values taken apart into significand, exponent and sign and kept
// so, each rounded exactly where the separate operations round. What makes it short is
// what is proven before it runs instead of tested in every operation:
// - once per column, that the twiddle is normal and in a range where no product of it
//   with a butterfly's difference can leave the normal range (column_twiddle);
// - once per butterfly, that its four floats are in the float shortcuts' range and each
//   pair close enough for its difference to be exact;
// - by the caller, that inexact is already raised: then the only flag these operations
//   can raise on their way changes nothing, and none is raised at all.
// Every other case (a zero difference, sums that cancel the upper word, a result outside
// float's normal range or in its top binade) is refused before anything is written, and
// the caller runs the separate operations instead, which raise and fault exactly as
// written out. Each step says beside it, with its numbers, why it gives their bits.
#pragma once

#include <cfloat>
#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

// A finite nonzero value taken apart: sig has its integer bit set; one word holds the
// sign in its top bit over the biased exponent. In that shape a product's word is the sum
// of its operands' words less the bias: the exponents add, and the signs, at the top with
// nothing carried into them, add modulo 2, which is their exclusive or.
struct Fields {
    uint64_t sig;
    uint32_t sign_exponent;
};

constexpr uint32_t FIELDS_SIGN = 0x80000000u;

inline uint32_t fields_word(unsigned sign, int32_t exponent)
{
    return (static_cast<uint32_t>(sign) << 31) | static_cast<uint32_t>(exponent);
}
inline int32_t exponent_of(Fields a) { return static_cast<int32_t>(a.sign_exponent & ~FIELDS_SIGN); }

// The exponents a fused operand may have: any two such multiply to an exponent between
// 2 * (BIAS - 8000) - BIAS = 383 and 2 * (BIAS + 8000) - BIAS + 2 = 32385, inside the
// normal range 1 .. 0x7FFD with room for the sums' carry and for a cancellation of 63
// places. The butterfly's differences are far inside it (float values), the twiddles too
// (at most 1 in magnitude, and the recurrence's residue for cos(pi/2) near 2^-64).
constexpr int32_t FUSED_LOW_EXPONENT = BIAS - 8000;
constexpr int32_t FUSED_HIGH_EXPONENT = BIAS + 8000;

inline bool fusable(SoftX87 a)
{
    return static_cast<uint32_t>((a.sign_exponent & 0x7FFF) - FUSED_LOW_EXPONENT) <=
               static_cast<uint32_t>(FUSED_HIGH_EXPONENT - FUSED_LOW_EXPONENT) &&
           static_cast<int64_t>(a.significand) < 0;
}

inline Fields fields_of(SoftX87 a) { return Fields{a.significand, fields_word(sign_of(a), exponent_of(a))}; }

// hi:lo rounded to nearest even at the bottom of hi, through the carry: adding
// HALF - 1 + (hi & 1) to lo carries out exactly when lo > HALF - (hi & 1), round_up's
// condition (above half, or half with hi odd). True when hi itself carries out (all ones
// rounding up), which leaves it 0. On x86-64 written out: bt puts hi's lowest bit in the
// carry, one adc adds it and the constant to lo, the next lo's carry to hi.
SX_ALWAYS_INLINE inline bool round_through_carry(uint64_t* hi, uint64_t lo)
{
#if SX_X86_64_ASSEMBLY && defined(__GCC_ASM_FLAG_OUTPUTS__)
    bool carry;
    __asm__("btl $0, %k[hi]\n\tadcq %[k], %[lo]\n\tadcq $0, %[hi]"
            : [hi] "+r"(*hi), [lo] "+r"(lo), "=@ccc"(carry)
            : [k] "r"(HALF - 1));
    return carry;
#elif defined(__GNUC__) || defined(__clang__)
    uint64_t ignored;
    uint64_t up = __builtin_add_overflow(lo, (HALF - 1) + (*hi & 1), &ignored);
    return __builtin_add_overflow(*hi, up, hi);
#else
    *hi += round_up(*hi, lo);
    return *hi == 0;
#endif
}

// The full 128-bit product, as mul_64x64. On x86-64 the one mulq written out: GCC passes
// its 128-bit product through the stack on the way to two words when registers are short.
// The second operand from a register or memory for GCC, which then reads a twiddle where
// it lies; from a register for Clang, which given the choice stores the operand to the
// stack first and reads it back.
SX_ALWAYS_INLINE inline U128 product_words(uint64_t a, uint64_t b)
{
#if SX_X86_64_ASSEMBLY && defined(__clang__)
    U128 r;
    __asm__("mulq %3" : "=a"(r.lo), "=d"(r.hi) : "a"(a), "r"(b) : "cc");
    return r;
#elif SX_X86_64_ASSEMBLY
    U128 r;
    __asm__("mulq %3" : "=a"(r.lo), "=d"(r.hi) : "a"(a), "rm"(b) : "cc");
    return r;
#else
    return mul_64x64(a, b);
#endif
}

// hi:lo shifted left one place. On x86-64 an add and an adc, which the compilers do not
// find themselves.
SX_ALWAYS_INLINE inline void shift_left_one(uint64_t* hi, uint64_t* lo)
{
#if SX_X86_64_ASSEMBLY
    __asm__("addq %[lo], %[lo]\n\tadcq %[hi], %[hi]" : [hi] "+r"(*hi), [lo] "+r"(*lo) : : "cc");
#else
    *hi = (*hi << 1) | (*lo >> 63);
    *lo <<= 1;
#endif
}

// The product of two fusable values rounded to 64 bits. Both significands are in
// [2^63, 2^64), so the exact product, in two words, is in [2^126, 2^128): at or above
// 2^127 its top bit is the integer bit already, the exponent the sum of the two less the
// bias, plus one; below, it moves up one place, the lower word's top bit following, and
// the exponent is one less. Nothing is lost before the one rounding. The shift is a
// branch, not a shift by the top bit: it measured faster, mispredictions included. A
// carry out of the rounding (all ones rounding up) leaves 1.0 one binade up.
SX_ALWAYS_INLINE inline Fields rounded_product(Fields a, Fields b)
{
    U128 p = product_words(a.sig, b.sig);
    uint64_t hi = p.hi, lo = p.lo;
    uint32_t sign_exponent = a.sign_exponent + b.sign_exponent - (BIAS - 1);
    if (SX_UNLIKELY(static_cast<int64_t>(hi) >= 0)) {
        shift_left_one(&hi, &lo);
        --sign_exponent;
    }
    if (SX_UNLIKELY(round_through_carry(&hi, lo))) {
        hi = INTEGER_BIT;
        ++sign_exponent;
    }
    return Fields{hi, sign_exponent};
}

// The upper word of hi:lo shifted left by shift, 0 .. 63. On x86-64 one shld, which the
// compilers build from two shifts, a subtraction and an or.
SX_ALWAYS_INLINE inline uint64_t shift_left_into(uint64_t hi, uint64_t lo, int shift)
{
#if SX_X86_64_ASSEMBLY
    __asm__("shldq %%cl, %1, %0" : "+r"(hi) : "r"(lo), "c"(shift) : "cc");
    return hi;
#else
    return (hi << shift) | ((lo >> 1) >> (63 - shift));
#endif
}

// x + y or x - y, as the top bit of signs (the two signs' exclusive or) is 0 or 1: y
// negated by a mask, two's complement's one added as the carry into the lower word. The
// caller knows that nothing carries out or borrows. True when the upper word of the
// result is 0; on x86-64 that is the last adc's zero flag.
SX_ALWAYS_INLINE inline bool plus_or_minus_128(U128* x, U128 y, uint32_t signs)
{
    const uint64_t mask = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(signs) >> 31));
#if SX_X86_64_ASSEMBLY && defined(__GCC_ASM_FLAG_OUTPUTS__)
    bool upper_zero;
    __asm__("xorq %[mask], %[ylo]\n\txorq %[mask], %[yhi]\n\tbtl $0, %k[mask]\n\t"
            "adcq %[ylo], %[xlo]\n\tadcq %[yhi], %[xhi]"
            : [xhi] "+r"(x->hi), [xlo] "+r"(x->lo), [yhi] "+r"(y.hi), [ylo] "+r"(y.lo), "=@ccz"(upper_zero)
            : [mask] "r"(mask));
    return upper_zero;
#else
    const uint64_t subtract = mask & 1;
    const uint64_t y_lo = (y.lo ^ mask) + subtract;  // carries only when negating a zero lower word
    const uint64_t y_hi = (y.hi ^ mask) + (y_lo < subtract);
    x->lo += y_lo;
    x->hi += y_hi + (x->lo < y_lo);
    return x->hi == 0;
#endif
}

// a + b rounded to 64 bits, both from rounded_product or fusable, so with exponents in
// the range FUSED_LOW_EXPONENT above allows for. False, and nothing computed, when the
// result's upper word cancels (an exact zero included): the long form's case. Why each
// step is exact:
// - Order. big is the operand of the larger magnitude (exponents, then significands),
//   small the other, d = e_big - e_small >= 0: big - small is never negative, so the
//   result has big's sign and needs no negation. Equal magnitudes of unlike signs give
//   0, refused. The choice is a plain one, which the compilers make a branch: it
//   measured faster than a select by masks.
// - Scale. x = big * 2^63 (big halved into two words) and y = small * 2^(63 - d), both
//   below 2^127: a sum of the two is below 2^128 and cannot carry out.
// - d < 63. y is exact: small >> (d + 1) above, small << (63 - d) below, no bit lost.
// - 63 <= d < 127. y < 2^64, in the lower word; the d - 63 bits of small below it are
//   folded into its lowest bit, the sticky bit. Where any was lost, the true y and the
//   folded one lie strictly between the same two consecutive even numbers, and so do x
//   plus or minus either (x is even). x >= 2^126 and y < 2^64 put the result above
//   2^126 - 2^64 > 2^125: its top bit is at 125 or higher, and the normalisation moves
//   it s <= 2 places. Both values then lie strictly between the same two consecutive
//   multiples of 2^(s + 1), at most 8, so no multiple of 2^63 lies between them (the
//   rounding's boundaries, its round bit being bit 63 of the lower word): they round
//   alike, and neither is a tie. The sticky bit stays at bit 2 of the lower word or
//   lower, 61 places or more below the round bit.
// - d >= 127. The true y is below 2^64 * 2^(63 - 127) = 1: all of small lies below the
//   lower word, and y is the sticky bit alone, with the same argument. The middle form
//   would shift small by d - 63 >= 64 here, which C++ leaves undefined.
// - Normalisation. The upper word is nonzero (or refused), so its leading zeros, 0 to
//   63, bring the top bit to bit 63 with the lower word's bits following, exactly; a sum
//   of like signs moves 0 or 1 places (it is at least x >= 2^126). hi:lo is the value in
//   units of 2^(e_big - BIAS - 126); shifted by s, hi alone is in units of
//   2^(e_big + 1 - s - BIAS - 63): the exponent e_big + 1 - s.
// - Rounding. round_through_carry, once, at the bottom of hi; a carry out leaves 1.0
//   one binade up.
SX_ALWAYS_INLINE inline bool rounded_sum(Fields a, Fields b, Fields* r)
{
    int32_t exp_gap = exponent_of(a) - exponent_of(b);
    const bool swap = exp_gap - static_cast<int32_t>(a.sig < b.sig) < 0;
    const uint64_t big = swap ? b.sig : a.sig;
    const uint64_t small = swap ? a.sig : b.sig;
    const uint32_t big_sign_exponent = swap ? b.sign_exponent : a.sign_exponent;
    const uint32_t d = static_cast<uint32_t>(swap ? -exp_gap : exp_gap);

    U128 x = U128{big >> 1, big << 63};
    U128 y;
    if (SX_LIKELY(d < 63)) {
        y = U128{small >> (d + 1), small << (63 - d)};
    } else if (d < 127) {
        y = U128{0, (small >> (d - 63)) | static_cast<uint64_t>(((small << 1) << (126 - d)) != 0)};
    } else {
        y = U128{0, 1};
    }
    U128 s = x;
    if (SX_UNLIKELY(plus_or_minus_128(&s, y, a.sign_exponent ^ b.sign_exponent))) return false;
    int shift = clz64(s.hi);
    uint64_t hi = shift_left_into(s.hi, s.lo, shift);
    uint64_t lo = s.lo << shift;
    uint32_t sign_exponent = big_sign_exponent + 1 - static_cast<uint32_t>(shift);
    if (SX_UNLIKELY(round_through_carry(&hi, lo))) {
        hi = INTEGER_BIT;
        ++sign_exponent;
    }
    *r = Fields{hi, sign_exponent};
    return true;
}

// The float store of a rounded value (fstp m32) where its float exponent field
// f = e - FLOAT_REBIAS is 1 .. 253: float's normal range below its top binade, below
// 2^127. w = sign | (f - 1): with its sign shifted out, the range is one unsigned
// comparison. The 24 bits kept are sig's top (sig >> 40, the integer bit among them),
// rounded to nearest even on the 40 below. (f - 1) << 23 plus the kept bits, whose
// integer bit adds the one, is the field f over the fraction, and a rounding increment
// that carries out of the 24 bits (all ones rounding up) carries into the field, as it
// should: at most to f = 254, finite. So nothing is tested after it. False elsewhere:
// below, the store is tiny (denormal, underflow: the long form's flags); in the top
// binade, 2^127 and up, it may round past FLT_MAX to infinity and overflow. Both are
// the separate operations' cases. On x86-64 through the carry: the 40 bits below moved
// to the top of a word, plus HALF - 1 plus the kept bits' lowest (bt), carry out exactly
// when they are above half, or half with the kept bits odd; adc adds that carry.
inline bool float_store_bits(Fields v, uint32_t* bits)
{
    const uint32_t w = v.sign_exponent - static_cast<uint32_t>(FLOAT_REBIAS + 1);
    if (SX_UNLIKELY((w << 1) > 2 * 252)) return false;
    uint32_t b = (w << 23) + (w & FIELDS_SIGN);
#if SX_X86_64_ASSEMBLY
    uint64_t below = v.sig << 24, kept = v.sig;
    __asm__("shrq $40, %[kept]\n\tbtl $0, %k[kept]\n\tadcq %[k], %[below]\n\tadcl %k[kept], %[b]"
            : [below] "+r"(below), [kept] "+r"(kept), [b] "+r"(b)
            : [k] "r"(HALF - 1)
            : "cc");
#else
    const uint32_t kept = static_cast<uint32_t>(v.sig >> 40);
    b += kept + ((v.sig & 0xFFFFFFFFFFu) > 0x8000000000u - (kept & 1));
#endif
    *bits = b;
    return true;
}

// The float sum of two floats of the shortcuts' range (exponent fields 24 .. 253), in
// integer arithmetic: the bits of a + b rounded to nearest even, which is the long
// form's value there (see host_float_sum) and never tiny, infinite or a NaN; a zero sum
// is +0. For a build with no float unit (_SOFT_FLOAT: the DOS program's software path),
// where the compiler's own float sum is a call of a library routine that computes it in
// the software x87's long form: with this one and integer_exact_difference the DOS
// software path's pair takes about half the instructions it takes with the long forms
// (bench/dosbox_pairs.py). Why it is exact:
// - Order. big has the larger magnitude (for floats of like sign the bits order as the
//   values), so big - small is never negative and the result has big's sign.
// - Scale. Each significand, its integer bit put back, at bits 30 .. 7: seven bits
//   below the last place. small moves d = e_big - e_small places down; the bits it
//   loses fold into bit 0, the sticky bit.
// - d <= 1 loses nothing: the sum or difference is exact before its rounding. d >= 2
//   leaves a difference at or above half of big, which the normalisation moves at most
//   one place up: the sticky bit stays below the round bit (bit 6) and the bits between
//   them, so the true and the folded values lie strictly between the same two multiples
//   of 2^2 and round alike, neither a tie. A sum may carry to bit 31: one place down,
//   the bit lost folded into the sticky bit again.
// - Rounding. The 24 kept bits over (field - 1) << 23: the kept integer bit adds the
//   one, and a rounding that carries out of 24 bits carries into the field, as it
//   should (to 254 at most, finite, by the range).
inline uint32_t integer_float_sum(uint32_t a, uint32_t b)
{
    if ((a & 0x7FFFFFFFu) < (b & 0x7FFFFFFFu)) {
        const uint32_t t = a;
        a = b;
        b = t;
    }
    const uint32_t d = ((a >> 23) & 0xFFu) - ((b >> 23) & 0xFFu);
    int32_t field = static_cast<int32_t>((a >> 23) & 0xFFu);
    uint32_t big = ((a & 0x7FFFFFu) | 0x800000u) << 7;
    const uint32_t small_at = ((b & 0x7FFFFFu) | 0x800000u) << 7;
    const uint32_t small = d == 0 ? small_at : d < 32 ? (small_at >> d) | ((small_at << (32 - d)) != 0) : 1u;
    uint32_t sum;
    if (((a ^ b) & 0x80000000u) == 0) {
        sum = big + small;
        if (sum >> 31) {
            sum = (sum >> 1) | (sum & 1);
            ++field;
        }
    } else {
        sum = big - small;
        if (sum == 0) return 0;  // an exact cancellation: +0 when rounding to nearest
        const int shift = __builtin_clz(sum) - 1;
        sum <<= shift;
        field -= shift;
    }
    const uint32_t kept = sum >> 7, below = sum & 0x7Fu;
    const uint32_t up = below > 0x40u || (below == 0x40u && (kept & 1));
    return (a & 0x80000000u) + (static_cast<uint32_t>(field - 1) << 23) + kept + up;
}

// The difference a - b of two floats of the shortcuts' range whose exponent fields are
// at most 28 apart, taken apart, exactly, in integer arithmetic: as exact_difference
// gives it, with no double. Each significand at bits 62 .. 39 of a word: 39 places
// below it, so small moves down d <= 28 places with nothing lost, and a sum of the two
// stays below 2^64. The leading zeros of the exact result bring its top bit to bit 63;
// its exponent follows from big's field: 1.0 (field 127) at bit 62 is 2^0, so the word
// shifted by s is in units of 2^(field - 127 - 62 - s), the exponent field + 16257 - s.
// False for a zero difference.
inline bool integer_exact_difference(uint32_t a, uint32_t b, Fields* r)
{
    b ^= 0x80000000u;  // a + (-b)
    if ((a & 0x7FFFFFFFu) < (b & 0x7FFFFFFFu)) {
        const uint32_t t = a;
        a = b;
        b = t;
    }
    const uint32_t field = (a >> 23) & 0xFFu;
    const uint32_t d = field - ((b >> 23) & 0xFFu);
    const uint64_t big = static_cast<uint64_t>((a & 0x7FFFFFu) | 0x800000u) << 39;
    const uint64_t small = (static_cast<uint64_t>((b & 0x7FFFFFu) | 0x800000u) << 39) >> d;
    const uint64_t difference = ((a ^ b) & 0x80000000u) == 0 ? big + small : big - small;
    if (SX_UNLIKELY(difference == 0)) return false;
    const int shift = clz64(difference);
    *r = Fields{difference << shift, fields_word(a >> 31, static_cast<int32_t>(field) + 16257 - shift)};
    return true;
}

// The host's float sum, rounded to float: see host_float_sum for why it is the long
// form's value on the shortcuts' range. That takes the host's float arithmetic to round
// to nearest even: its default, and the mode the program's floating-point set-up selects
// (fesetround(FE_TONEAREST) where the host has one); nothing changes it after. The
// double difference in exact_difference is exact, and so the same in any mode. Without
// a float unit (_SOFT_FLOAT), integer_float_sum, the same bits.
inline float host_float_add(float a, float b)
{
#if defined(_SOFT_FLOAT)
    return bits_float(integer_float_sum(float_bits(a), float_bits(b)));
#elif FLT_EVAL_METHOD != 0
    volatile float rounded = a + b;
    return rounded;
#else
    return a + b;
#endif
}

// A float's exponent field, in place (bits & 0x7F800000), outside the shortcuts' range
// (SHORTCUT_LOW_FIELD .. HIGH, 24 .. 253): 1, else 0, so that one branch tests them all.
inline uint32_t outside_shortcut_range(uint32_t field_in_place)
{
    return (field_in_place - (24u << 23)) > ((253u - 24u) << 23);
}

// The difference of two floats of the shortcuts' range whose exponent fields are at most
// 28 apart: exact in a double, so its fields are the extended difference's. In units of
// the smaller operand's last place, g binades apart, the difference is at most
// (2^24 - 1) * (2^g + 1), below 2^53 up to g = 29; at 30 it can need 54 bits, and the
// double would round it. It is a multiple of 2^-126, the last place of field 24, so a
// nonzero one is far inside a double's normal range: the double is normal, and its
// significand with the integer bit put back is the extended one. False for a zero
// difference.
// Without a float unit (_SOFT_FLOAT) the difference is integer_exact_difference's, the
// same fields: the double subtraction would be three library calls there.
inline bool exact_difference(float a, float b, Fields* r)
{
#if defined(_SOFT_FLOAT)
    return integer_exact_difference(float_bits(a), float_bits(b), r);
#else
    const uint64_t bits = double_bits(static_cast<double>(a) - static_cast<double>(b));
    // The top 12 bits shifted down with the sign spread over the rest: the sign lands on
    // bit 31 and the exponent field on bits 0 .. 10, the word once rebiased.
    const uint32_t sign_field = static_cast<uint32_t>(static_cast<int64_t>(bits) >> 52) & (FIELDS_SIGN | 0x7FFu);
    if (SX_UNLIKELY((sign_field & 0x7FFu) == 0)) return false;  // a zero: the only difference with field 0
    *r = Fields{(bits << 11) | INTEGER_BIT, sign_field + DOUBLE_REBIAS};
    return true;
#endif
}

inline bool column_twiddle(SoftX87 ur, SoftX87 ui, SxColumnTwiddle* t)
{
    if (!(fusable(ur) && fusable(ui))) return false;
    *t = SxColumnTwiddle{ur.significand, ui.significand, fields_of(ur).sign_exponent, fields_of(ui).sign_exponent};
    return true;
}

// The results of a butterfly, computed before any is written.
struct ButterflyResults {
    float re_a, im_a;
    uint32_t re_b, im_b;  // the bits of the floats
};

// The kernel's twiddled butterfly of (a, b) with the column's twiddle u:
//   tr = a.re - b.re, ti = a.im - b.im (extended), a.re += b.re, a.im += b.im (float),
//   b.re = ti*ui + ur*tr, b.im = ti*ur - tr*ui (each product, then the sum, to extended;
//   then to float), into *r. Requires inexact raised. False when a case outside the
//   proven ones arises.
SX_ALWAYS_INLINE inline bool butterfly_results(float a_re, float a_im, float b_re, float b_im, const SxColumnTwiddle& u,
                                               ButterflyResults* r)
{
    // The exponent fields in place, unshifted: the range and the gaps compare as well there.
    constexpr uint32_t FIELD = 0x7F800000u, UNIT = 1u << 23;
    const uint32_t f_are = float_bits(a_re) & FIELD, f_bre = float_bits(b_re) & FIELD;
    const uint32_t f_aim = float_bits(a_im) & FIELD, f_bim = float_bits(b_im) & FIELD;
    const uint32_t outside = outside_shortcut_range(f_are) | outside_shortcut_range(f_bre) |
                             outside_shortcut_range(f_aim) | outside_shortcut_range(f_bim) |
                             ((f_are - f_bre + 28 * UNIT) > 56 * UNIT) | ((f_aim - f_bim + 28 * UNIT) > 56 * UNIT);
    if (SX_UNLIKELY(outside)) return false;
    Fields tr, ti;
    if (SX_UNLIKELY(!exact_difference(a_re, b_re, &tr) || !exact_difference(a_im, b_im, &ti))) return false;

    const Fields ur{u.sig_r, u.sign_exponent_r};
    const Fields ui{u.sig_i, u.sign_exponent_i};
    Fields p_re = rounded_product(ti, ui);
    Fields q_re = rounded_product(ur, tr);
    Fields p_im = rounded_product(ti, ur);
    Fields q_im = rounded_product(tr, ui);
    q_im.sign_exponent ^= FIELDS_SIGN;
    Fields re, im;
    if (SX_UNLIKELY(!rounded_sum(p_re, q_re, &re) || !rounded_sum(p_im, q_im, &im))) return false;
    if (SX_UNLIKELY(!float_store_bits(re, &r->re_b) || !float_store_bits(im, &r->im_b))) return false;
    r->re_a = host_float_add(a_re, b_re);
    r->im_a = host_float_add(a_im, b_im);
    return true;
}

inline void write_results(const ButterflyResults& r, float* are, float* aim, float* bre, float* bim)
{
    *are = r.re_a;
    *aim = r.im_a;
    *bre = bits_float(r.re_b);
    *bim = bits_float(r.im_b);
}

// The butterfly in place: false, and nothing written, where butterfly_results refuses.
SX_ALWAYS_INLINE inline bool twiddled_butterfly(float* are, float* aim, float* bre, float* bim,
                                                const SxColumnTwiddle& u)
{
    ButterflyResults r{};
    if (!butterfly_results(*are, *aim, *bre, *bim, u, &r)) return false;
    write_results(r, are, aim, bre, bim);
    return true;
}

// Two butterflies at once, (a, b) with twiddle u and (c, d) with v (the same twiddle
// within a column, neighbouring columns' twiddles where each column has one butterfly),
// written only when both are taken: their chains of dependent steps, each long, then
// overlap in the processor. False, and nothing written, when either is refused.
SX_ALWAYS_INLINE inline bool twiddled_butterfly_pair(float* are, float* aim, float* bre, float* bim, float* cre,
                                                     float* cim, float* dre, float* dim, const SxColumnTwiddle& u,
                                                     const SxColumnTwiddle& v)
{
    ButterflyResults r{}, s{};  // written in full wherever they are read; GCC cannot tell
    const bool first = butterfly_results(*are, *aim, *bre, *bim, u, &r);
    const bool second = butterfly_results(*cre, *cim, *dre, *dim, v, &s);
    if (SX_UNLIKELY(!(first & second))) return false;
    write_results(r, are, aim, bre, bim);
    write_results(s, cre, cim, dre, dim);
    return true;
}

// The kernel's butterfly of the k = 0 column, where the twiddle is 1: a.re + b.re,
// a.re - b.re, a.im + b.im, a.im - b.im, each rounded once to float, as sx_float_sum and
// sx_float_difference give them. Each float tested once, not once per operation it
// enters. Requires inexact raised. False, and nothing written, unless all four floats
// are in the float shortcuts' range.
SX_ALWAYS_INLINE inline bool untwiddled_butterfly(float* are, float* aim, float* bre, float* bim)
{
    const float a_re = *are, a_im = *aim, b_re = *bre, b_im = *bim;
    constexpr uint32_t FIELD = 0x7F800000u;
    const uint32_t outside = outside_shortcut_range(float_bits(a_re) & FIELD) |
                             outside_shortcut_range(float_bits(b_re) & FIELD) |
                             outside_shortcut_range(float_bits(a_im) & FIELD) |
                             outside_shortcut_range(float_bits(b_im) & FIELD);
    if (SX_UNLIKELY(outside)) return false;
    *are = host_float_add(a_re, b_re);
    *bre = host_float_add(a_re, -b_re);
    *aim = host_float_add(a_im, b_im);
    *bim = host_float_add(a_im, -b_im);
    return true;
}

// The twiddle recurrence over values taken apart, ur' = ur*wr - ui*wi (from r, i, a, b)
// and ui' = ui*wr + ur*wi, each product and each sum rounded to 64 bits, for four
// fusable values. Requires inexact raised. False when a sum cancels its upper word.
SX_ALWAYS_INLINE inline bool twiddle_recurrence(Fields r, Fields i, Fields a, Fields b, Fields* next_r,
                                                Fields* next_i)
{
    Fields q_r = rounded_product(i, b);
    q_r.sign_exponent ^= FIELDS_SIGN;
    if (SX_UNLIKELY(!rounded_sum(rounded_product(r, a), q_r, next_r))) return false;
    return SX_LIKELY(rounded_sum(rounded_product(i, a), rounded_product(r, b), next_i));
}

// The recurrence over packed values. False, and nothing written, when a sum cancels its
// upper word.
SX_ALWAYS_INLINE inline bool twiddle_step(SoftX87* ur, SoftX87* ui, SoftX87 wr, SoftX87 wi)
{
    Fields next_r, next_i;
    if (SX_UNLIKELY(!twiddle_recurrence(fields_of(*ur), fields_of(*ui), fields_of(wr), fields_of(wi), &next_r,
                                        &next_i)))
        return false;
    *ur = pack(next_r.sign_exponent >> 31, exponent_of(next_r), next_r.sig);
    *ui = pack(next_i.sign_exponent >> 31, exponent_of(next_i), next_i.sig);
    return true;
}

// A rounded_sum's result as column_twiddle takes it: its significand is normalised, so
// only the exponent is left to test.
inline bool fusable_fields(Fields a)
{
    return static_cast<uint32_t>(exponent_of(a) - FUSED_LOW_EXPONENT) <=
           static_cast<uint32_t>(FUSED_HIGH_EXPONENT - FUSED_LOW_EXPONENT);
}

// twiddle_step over a column's twiddle kept apart, w the stage twiddle taken apart the
// same way: the next column's twiddle without packing the running one and taking it
// apart again between columns. False, and *u unchanged, when a sum cancels its upper
// word or the new twiddle is not one the fused butterfly takes.
SX_ALWAYS_INLINE inline bool column_twiddle_step(SxColumnTwiddle* u, const SxColumnTwiddle& w)
{
    const Fields r{u->sig_r, u->sign_exponent_r}, i{u->sig_i, u->sign_exponent_i};
    const Fields a{w.sig_r, w.sign_exponent_r}, b{w.sig_i, w.sign_exponent_i};
    Fields next_r, next_i;
    if (SX_UNLIKELY(!twiddle_recurrence(r, i, a, b, &next_r, &next_i))) return false;
    if (SX_UNLIKELY(!(fusable_fields(next_r) && fusable_fields(next_i)))) return false;
    *u = SxColumnTwiddle{next_r.sig, next_i.sig, next_r.sign_exponent, next_i.sign_exponent};
    return true;
}

// A column's twiddle packed again: the values column_twiddle took apart.
inline void column_twiddle_values(const SxColumnTwiddle& t, SoftX87* ur, SoftX87* ui)
{
    *ur = pack(t.sign_exponent_r >> 31, static_cast<int32_t>(t.sign_exponent_r & ~FIELDS_SIGN), t.sig_r);
    *ui = pack(t.sign_exponent_i >> 31, static_cast<int32_t>(t.sign_exponent_i & ~FIELDS_SIGN), t.sig_i);
}

}  // namespace sx_detail
