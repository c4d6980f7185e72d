// The rounding test of the twiddled butterfly over a double-double evaluation, written
// once over a lane's operations (O, of one, four or eight doubles): included only by the
// lanes' sources, each compiled for its instruction set, and everything here in an
// unnamed namespace, so that no copy compiled for one instruction set is shared with
// code compiled for another.
//
// What the x87 computes, for one output (b.re; b.im alike with ti*ur - tr*ui):
//   tr = a.re - b.re, ti = a.im - b.im, exact in extended (floats);
//   P = round64(ti*ui), Q = round64(ur*tr), S = round64(P + Q), b.re = round24(S),
// ur, ui the extended twiddle, round64 to nearest even at 64 bits, round24 the float
// store. The proof that an output the test takes is round24(S), with its numbers, in
// steps; u = 2^-53 is the double's unit roundoff, A = |ph| + |qh| below.
//
// 1. Ranges, refused before anything is computed on them (integer tests on the float
//    bits, so that no host flag can arise from a value refused): the four floats' fields
//    24 .. 253 (2^-103 <= |x| < 2^127; no zero, subnormal, infinity or NaN); the
//    twiddle's parts 2^-300 .. 4 (sx_fma_twiddle). Refused entries are given safe values
//    (1 and 1/2) for the arithmetic, which is then computed and thrown away.
// 2. The differences. tr = fl(a.re - b.re) is checked exact by the two-sum's error being
//    0 (the two-sum is exact in round-to-nearest without overflow): then tr is the x87's
//    difference, a multiple of 2^-126 below 2^128, 0 included. Exact, it also makes
//    a.re + b.re exact in extended (its bits span at most 56 places): the float sum
//    round24(a.re + b.re), which the host's float addition gives, is the x87's. It is a
//    multiple of 2^-126 below FLT_MAX's double (no overflow, no underflow).
// 3. The products, error-free. The twiddle part ui = ui_hi + ui_lo, ui_hi its significand
//    rounded to 53 bits, ui_lo the rest (11 bits, |ui_lo| <= u |ui|). ti*ui_hi =
//    ph + pe exactly, ph = fl(ti*ui_hi), pe = fma(ti, ui_hi, -ph): the exact product is
//    a multiple of 2^-149 * 2^-352 = 2^-501, far above the double's 2^-1074, and below
//    2^130, so neither part underflows or overflows. pl = fl(ti*ui_lo) is the one
//    product rounded (ti has up to 53 bits, ui_lo 11): |pl - ti*ui_lo| <= u |ti ui_lo| <=
//    u^2 |ti ui|. So p = ph + pe + pl with an error below 1.01 u^2 |p|; q likewise.
// 4. The sum. (sh, sl) = two_sum(ph, qh), exact; t = ((pe + qe) + (pl + ql)) + sl: each
//    pair of terms is small together: |pe| + |qe| <= u A, |pl| + |ql| <= 1.01 u A,
//    |sl| <= u A, so the partial sums are at most u A, 1.01 u A, 2.01 u A and 3.01 u A
//    (|t| < 3.1 u A), the four roundings add at most 7.1 u^2 A, and v = sh + t, the
//    evaluation, is within E = 7.1 u^2 A + 1.01 u^2 A (1 + 2u) < 9 u^2 A < 2^-97 A of
//    p + q.
// 5. The x87's three roundings. Each round64 is within 2^-64 of its value relatively
//    (half a unit of 64 bits), ties included: |P - p| <= 2^-64 |p|, |Q - q| <= 2^-64 |q|,
//    |S - (P + Q)| <= 2^-64 |P + Q| <= 2^-64 (|p| + |q|)(1 + 2^-64). So |S - (p + q)| <=
//    2^-63 (1 + 2^-65)(|p| + |q|), and |p| + |q| <= A (1 + 2u). No value nears the
//    extended range's ends (2^-501 .. 2^131 against 2^-16382 .. 2^16384).
// 6. The float. fl(v) rounded to float by the host's conversion, and that float's
//    neighbour on the side of v: fl(v) may be a float's rounding boundary itself, a tie
//    the conversion sends to the even side, which need not be v's (a difference of 25
//    bits times a twiddle within 2^-60 of 1 does it). Of the two, fd is the one nearer
//    v by the evaluated distances; the test below needs fd to be a float near v, no
//    more. The distance r = v - fd is evaluated as fl(fl(sh - fd) + t): both roundings
//    within u of their results, |sh - fd| <= |t| + |r|, so the evaluated |r| is within
//    u (|t| + 2 |r|) (1 + u) < 2^-104 A + 2^-52 |r| of the true one.
// 7. The test. Accepted: |fd| has its field in 2 .. 253 (2^-125 <= |fd| < 2^127: normal,
//    below the top binade, so S, within h of fd, is neither tiny nor overflows), and
//    fl(|r| + B) < h with B = 2^-63 (1 + 2^-10) A and h the distance from fd to its
//    nearest rounding boundary: the spacing of floats is 2^(e - 23) around fd (e its
//    exponent), so the boundaries lie 2^(e - 24) away on both sides, except below a
//    power of two, where the spacing halves and the boundary below lies 2^(e - 25) away.
//    So h = 2^(e - 24), and h = 2^(e - 25) where |fd| is a power of two (on both sides:
//    one case in 2^23, refused twice as often as necessary above it). Then, with
//    h <= 2^-24 |fd| <= 2^-23 A (1 + 2^-50),
//    |S - fd| <= |S - (p+q)| + |p+q - v| + |v - fd|
//             <= 2^-63 (1 + 2^-50) A + 2^-97 A + (|r|eval + 2^-104 A + 2^-52 h)
//             <  2^-63 A + 2^-74 A + |r|eval,
//    and the comparison's own rounding moves |r|eval + B by at most u h < 2^-75 A: so
//    fl(|r|eval + B) < h gives |S - fd| < h, with (2^-73 - 2^-74 - 2^-75) A = 2^-75 A
//    to spare.
//    S lies strictly inside the interval of values
//    that round to fd, and round24(S) = fd, with no tie possible.
//
// Flags: on what the test takes, every x87 operation has finite normal or zero operands
// far inside its range, so none raises invalid, denormal, zero divide, overflow or
// underflow (the store by step 7, the float sums by step 2); the only flag any may raise
// is inexact, which the caller requires already raised, as the fused butterfly does. The
// host's arithmetic here raises no flag but inexact either: its operands are those
// ranges or the safe values, every result normal or zero (the products at least 2^-512),
// the conversion to float done only on values inside 2^-125 .. 2^127 (others replaced by
// 1 first), so that it neither overflows nor underflows and the float's neighbour is
// normal or, above FLT_MAX, infinite, which is only ever subtracted from a finite value.
#pragma once

#include <cstdint>

#include "softx87/butterfly_fma.h"

namespace {

// The constants of the tests above.
constexpr uint32_t FLOAT_FIELD = 0x7F800000u;
constexpr int32_t LOW_FIELD = 23 << 23;    // above: field 24 and up
constexpr int32_t HIGH_FIELD = 254 << 23;  // below: field 253 and down
constexpr double FD_LOW = 0x1p-125;        // |fd| at least
constexpr double FD_HIGH = 0x1p127;        // |fd| below
constexpr double CONVERT_LOW = 0x1p-125;   // fl(v) converted to float only between these:
constexpr double CONVERT_HIGH = 0x1p127;   // normal, and so its neighbours, and finite

// The test for one output: sh + t the evaluation, a = A. True where it proves *out.
template <class O>
inline typename O::M rounding_test(typename O::D sh, typename O::D t, typename O::D a, const SxFmaRules& rules,
                                   typename O::F* out)
{
    using D = typename O::D;
    using M = typename O::M;
    const D v = O::add(sh, t);
    const D av = O::abs(v);
    const M convertible = O::mand(O::ge(av, O::set(CONVERT_LOW)), O::lt(av, O::set(CONVERT_HIGH)));
    // fl(v) to float, and its neighbour on the side of v: one of them is v's nearest.
    const typename O::F f0 = O::to_float(O::select(convertible, v, O::set(1.0)));
    const D fd0 = O::to_double(f0);
    const D r0 = O::add(O::sub(sh, fd0), t);
    const typename O::F f1 = O::step_float(f0, O::gt(O::mul(r0, fd0), O::set(0.0)));
    const D fd1 = O::to_double(f1);
    const D r1 = O::add(O::sub(sh, fd1), t);
    const M second = O::lt(O::abs(r1), O::abs(r0));
    const D fd = O::select(second, fd1, fd0);
    const D r = O::select(second, r1, r0);
    const D afd = O::abs(fd);
    const D power = O::exponent_power(fd);
    const D h = O::mul(power, O::select(O::eq(afd, power), O::set(rules.binade_half_spacing_scale),
                                        O::set(rules.half_spacing_scale)));
    const D bound = O::mul(a, O::set(rules.bound_scale));
    const M in_range = O::mand(O::ge(afd, O::set(FD_LOW)), O::lt(afd, O::set(FD_HIGH)));
    *out = O::to_float(fd);
    return O::mand(O::mand(convertible, in_range), O::lt(O::add(O::abs(r), bound), h));
}

// fl(x - y), exact when the two-sum's error is 0.
template <class O>
inline typename O::M exact_difference(typename O::D x, typename O::D y, typename O::D* d)
{
    using D = typename O::D;
    const D s = O::sub(x, y);
    const D yv = O::sub(x, s);       // the y the sum took
    const D xv = O::add(s, yv);      // the x it took
    const D err = O::add(O::sub(x, xv), O::sub(yv, y));
    *d = s;
    return O::is_zero(err);
}

// (s, e) with s + e = x + y exactly.
template <class O>
inline void two_sum(typename O::D x, typename O::D y, typename O::D* s, typename O::D* e)
{
    using D = typename O::D;
    *s = O::add(x, y);
    const D yv = O::sub(*s, x);
    const D xv = O::sub(*s, yv);
    *e = O::add(O::sub(x, xv), O::sub(y, yv));
}

// Butterflies h .. h + O::WIDTH - 1 of the block; the taken ones, bit 0 for butterfly h.
template <class O>
inline uint32_t decide_lanes(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                             const SxFmaTwiddles* tw, unsigned h, const SxFmaRules& rules)
{
    using D = typename O::D;
    using F = typename O::F;
    using M = typename O::M;
    using I = typename O::I;
    const I a_at = O::indices(first + h * step, step);  // the points
    const I b_at = O::plus(a_at, le2);
    const M on = O::active(active >> h);
    F are_f, aim_f, bre_f, bim_f;
    O::load_points(x, a_at, on, &are_f, &aim_f);
    O::load_points(x, b_at, on, &bre_f, &bim_f);
    const M floats_in_range = O::mand(
        on, O::mand(O::mand(O::field_in_range(are_f, LOW_FIELD, HIGH_FIELD), O::field_in_range(aim_f, LOW_FIELD, HIGH_FIELD)),
                    O::mand(O::field_in_range(bre_f, LOW_FIELD, HIGH_FIELD), O::field_in_range(bim_f, LOW_FIELD, HIGH_FIELD))));
    // Refused floats replaced before any arithmetic touches them.
    const D are = O::to_double(O::select_float(floats_in_range, are_f, 1.0f));
    const D aim = O::to_double(O::select_float(floats_in_range, aim_f, 1.0f));
    const D bre = O::to_double(O::select_float(floats_in_range, bre_f, 0.5f));
    const D bim = O::to_double(O::select_float(floats_in_range, bim_f, 0.5f));
    D tr, ti;
    const M exact = O::mand(exact_difference<O>(are, bre, &tr), exact_difference<O>(aim, bim, &ti));

    const D urh = O::load(tw->ur_hi + h), url = O::load(tw->ur_lo + h);
    const D uih = O::load(tw->ui_hi + h), uil = O::load(tw->ui_lo + h);

    // b.re = ti*ui + ur*tr
    const D ph = O::mul(ti, uih), pe = O::fms(ti, uih, ph), pl = O::mul(ti, uil);
    const D qh = O::mul(urh, tr), qe = O::fms(urh, tr, qh), ql = O::mul(url, tr);
    D sh, sl;
    two_sum<O>(ph, qh, &sh, &sl);
    const D t_re = O::add(O::add(O::add(pe, qe), O::add(pl, ql)), sl);
    F re;
    const M re_ok = rounding_test<O>(sh, t_re, O::add(O::abs(ph), O::abs(qh)), rules, &re);

    // b.im = ti*ur - tr*ui
    const D mh = O::mul(ti, urh), me = O::fms(ti, urh, mh), ml = O::mul(ti, url);
    const D nh = O::mul(tr, uih), ne = O::fms(tr, uih, nh), nl = O::mul(tr, uil);
    two_sum<O>(mh, O::neg(nh), &sh, &sl);
    const D t_im = O::add(O::add(O::sub(me, ne), O::sub(ml, nl)), sl);
    F im;
    const M im_ok = rounding_test<O>(sh, t_im, O::add(O::abs(mh), O::abs(nh)), rules, &im);

    const M taken = O::mand(O::mand(floats_in_range, exact), O::mand(re_ok, im_ok));
    const F sum_re = O::add_float(are_f, bre_f, floats_in_range);
    const F sum_im = O::add_float(aim_f, bim_f, floats_in_range);
    O::store_points(x, a_at, taken, sum_re, sum_im);
    O::store_points(x, b_at, taken, re, im);
    return O::bits(taken);
}

// The whole block.
template <class O>
inline uint32_t decide_block(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                             const SxFmaTwiddles* t, const SxFmaRules* rules)
{
    const SxFmaRules r = *rules;
    uint32_t taken = 0;
    for (unsigned h = 0; h < SX_FMA_BLOCK; h += O::WIDTH)
        taken |= decide_lanes<O>(x, first, step, le2, active, t, h, r) << h;
    return taken;
}

}  // namespace
