// The partial tangent, fptan's: tan(theta) rounded once to 64 bits, and 1.
//
// Evaluated in fixed point with 127 fraction bits, far beyond the 64 kept: with
// u = theta^2,
//     sin(theta) / theta = sum (-u)^k / (2k+1)!      cos(theta) = sum (-u)^k / (2k)!
// both summed until their terms vanish (for |theta| < 1 the two lie in (0.54, 1]), then
// tan(theta) = theta * (sin / theta) / cos, with the division carried far enough for the
// round bit and a remainder. The error of the fixed-point sums is some 2^-120 of the
// result, so the single rounding is right unless the exact tangent lies that close to a
// halfway point. A tangent of a nonzero representable angle is never representable
// (it is transcendental), so the sticky bit is always set: the result is always inexact.
//
// The domain is |theta| < 1, which holds every angle the transform uses (|theta| <=
// pi/4); beyond it the result is the default NaN with invalid, so a caller leaving the
// domain cannot go unnoticed.
#include "softx87/softx87.h"

namespace sx_detail {

namespace {

// A fixed-point number hi:lo / 2^127, below 2.
using Fixed = U128;

constexpr Fixed FIXED_ONE = {INTEGER_BIT, 0};

Fixed fixed_multiply(Fixed a, Fixed b)
{
    U128 ll = mul_64x64(a.lo, b.lo), lh = mul_64x64(a.lo, b.hi);
    U128 hl = mul_64x64(a.hi, b.lo), hh = mul_64x64(a.hi, b.hi);
    // Words of the 256-bit product: w3 w2 w1 (w0 only carries into w1).
    uint64_t w1 = ll.hi + lh.lo;
    uint64_t c1 = w1 < ll.hi;
    w1 += hl.lo;
    c1 += w1 < hl.lo;
    uint64_t w2 = hh.lo + lh.hi;
    uint64_t c2 = w2 < hh.lo;
    w2 += hl.hi;
    c2 += w2 < hl.hi;
    w2 += c1;
    c2 += w2 < c1;
    uint64_t w3 = hh.hi + c2;
    return Fixed{(w3 << 1) | (w2 >> 63), (w2 << 1) | (w1 >> 63)};
}

Fixed fixed_divide_small(Fixed a, uint64_t k)
{
    uint64_t r;
    uint64_t hi = a.hi / k;
    uint64_t lo = div_128_by_64(a.hi % k, a.lo, k, &r);
    return Fixed{hi, lo};
}

// sin(theta) / theta and cos(theta) for u = theta^2 < 1.
void sine_ratio_and_cosine(Fixed u, Fixed* sine_ratio, Fixed* cosine)
{
    Fixed s_term = FIXED_ONE, c_term = FIXED_ONE;
    Fixed s_plus = FIXED_ONE, s_minus = {0, 0}, c_plus = FIXED_ONE, c_minus = {0, 0};
    for (uint64_t k = 1; (s_term.hi | s_term.lo | c_term.hi | c_term.lo) != 0; ++k) {
        s_term = fixed_divide_small(fixed_multiply(s_term, u), (2 * k) * (2 * k + 1));
        c_term = fixed_divide_small(fixed_multiply(c_term, u), (2 * k - 1) * (2 * k));
        if (k & 1) {
            s_minus = add_128(s_minus, s_term);
            c_minus = add_128(c_minus, c_term);
        } else {
            s_plus = add_128(s_plus, s_term);
            c_plus = add_128(c_plus, c_term);
        }
    }
    *sine_ratio = sub_128(s_plus, s_minus);
    *cosine = sub_128(c_plus, c_minus);
}

// tan of the magnitude sig 2^(e - 63), e <= -1: the rounded result.
SoftX87 tangent_magnitude(unsigned sign, int32_t e, uint64_t sig, unsigned* raised)
{
    // u = sig^2 2^(2e - 126), as 127 fraction bits: sig^2 >> (-2e - 1).
    U128 sq = mul_64x64(sig, sig);
    uint32_t shift = static_cast<uint32_t>(-2 * e - 1);
    Fixed u = shift >= 128 ? Fixed{0, 0}
              : shift >= 64 ? Fixed{0, sq.hi >> (shift - 64)}
                            : Fixed{sq.hi >> shift, (sq.lo >> shift) | (shift ? sq.hi << (64 - shift) : 0)};
    Fixed sine_ratio, cosine;
    sine_ratio_and_cosine(u, &sine_ratio, &cosine);

    // z = 4 sig sine_ratio (four words, z[0] lowest); q = z / cosine in [2^65, 2^67).
    U128 p0 = mul_64x64(sig, sine_ratio.lo), p1 = mul_64x64(sig, sine_ratio.hi);
    uint64_t x0 = p0.lo, x1 = p0.hi + p1.lo, x2 = p1.hi + (x1 < p0.hi);
    uint64_t z0 = x0 << 2, z1 = (x1 << 2) | (x0 >> 62), z2 = (x2 << 2) | (x1 >> 62), z3 = x2 >> 62;
    // Long division, one bit at a time, starting from the bits above the quotient's.
    U128 rem = {(z2 >> 3) | (z3 << 61), (z1 >> 3) | (z2 << 61)};
    U128 q = {0, 0};
    for (int i = 66; i >= 0; --i) {
        uint64_t bit = (i >= 64 ? z1 >> (i - 64) : z0 >> i) & 1;
        uint64_t carry = rem.hi >> 63;
        rem = U128{(rem.hi << 1) | (rem.lo >> 63), (rem.lo << 1) | bit};
        if (carry || !less_128(rem, cosine)) {
            rem = sub_128(rem, cosine);
            if (i >= 64) q.hi |= uint64_t{1} << (i - 64); else q.lo |= uint64_t{1} << i;
        }
    }
    // tan = q 2^(e - 65); the remainder, and beyond it the transcendence, are sticky.
    if (q.hi >> 2) return round_pack(sign, e + BIAS + 1, (q.hi << 61) | (q.lo >> 3), (q.lo << 61) | 1, raised);
    return round_pack(sign, e + BIAS, (q.hi << 62) | (q.lo >> 2), (q.lo << 62) | 1, raised);
}

}  // namespace

}  // namespace sx_detail

SxTangentSource sx_tangent_source = nullptr;

void sx_partial_tangent(SoftX87 theta, SoftX87* ty, SoftX87* tx)
{
    using namespace sx_detail;
    if (sx_tangent_source != nullptr && sx_tangent_source(theta, ty, tx)) return;
    Kind k = classify(theta);
    unsigned raised = 0;
    SoftX87 r;
    *tx = pack(0, BIAS, INTEGER_BIT);
    if (is_nan_or_unsupported(k)) {
        r = nan_result(theta, k, &raised);
        *tx = r;
    } else if (k == Kind::ZERO) {
        r = theta;
    } else {
        Unpacked u = k == Kind::INFINITE ? Unpacked{0, MAX_EXPONENT, INTEGER_BIT} : unpack_finite(theta);
        int32_t e = u.exponent - BIAS;
        if (e >= 0) {  // |theta| >= 1, infinities included: outside the domain
            raised |= SX_INVALID;
            r = default_nan();
            *tx = r;
        } else {
            if (k == Kind::DENORMAL) raised |= SX_DENORMAL;
            r = tangent_magnitude(u.sign, e, u.sig, &raised);
        }
    }
    raise_flags(raised);
    *ty = r;
}
