// Square root, rounded once. The significand's root is found in integers: a reciprocal
// square root from a small table, sharpened by two Newton steps to about 31 bits, gives a
// root of about 31 bits; one more step on the residual brings it within a few units of
// the 64-bit floor, which exact residual checks then settle. The root of an integer is
// never exactly halfway between two integers, so the residual alone decides rounding.
#include "softx87/softx87.h"

namespace sx_detail {

namespace {

constexpr uint64_t isqrt_constexpr(uint64_t n)
{
    uint64_t lo = 0, hi = uint64_t{1} << 32;
    while (hi - lo > 1) {
        uint64_t mid = (lo + hi) / 2;
        if (mid * mid <= n) lo = mid; else hi = mid;
    }
    return lo;
}

// 2^16 / sqrt(x) at the middle of each interval x in [i/64, (i+1)/64), i = 64..255:
// sqrt(2^39 / (2i + 1)). All below 2^16.
struct RsqrtTable {
    uint16_t entry[192];
};

constexpr RsqrtTable make_table()
{
    RsqrtTable t{};
    for (int i = 0; i < 192; ++i)
        t.entry[i] = static_cast<uint16_t>(isqrt_constexpr((uint64_t{1} << 39) / (2 * static_cast<uint64_t>(i + 64) + 1)));
    return t;
}

constexpr RsqrtTable RSQRT_TABLE = make_table();

// floor(sqrt(n)) of n = hi:lo with hi >= 2^62, and n - root^2.
uint64_t isqrt_128(U128 n, U128* residual)
{
    uint64_t t = n.hi;
    uint64_t x30 = t >> 32;  // x = t / 2^62 in [1, 4), here with 30 fraction bits
    uint64_t r = static_cast<uint64_t>(RSQRT_TABLE.entry[(t >> 56) - 64]) << 16;  // 1/sqrt(x), 32 fraction bits
    for (int i = 0; i < 2; ++i) {
        // r <- r (3 - x r^2) / 2, as r - r (x r^2 - 1) / 2 with the small difference signed.
        uint64_t r2 = (r * r) >> 32;
        int64_t e = static_cast<int64_t>((x30 * r2) >> 30) - (int64_t{1} << 32);
        int64_t c = static_cast<int64_t>(r) * e;
        r -= static_cast<uint64_t>(c >= 0 ? c >> 33 : -((-c) >> 33));
        if (r >= (uint64_t{1} << 32)) r = (uint64_t{1} << 32) - 1;
    }
    // sqrt(n) ~ x r 2^63 = t r / 2^31.
    U128 p = mul_64x64(t, r);
    uint64_t s = (p.hi >> 31) ? ~uint64_t{0} : (p.hi << 33) | (p.lo >> 31);
    // One step on the residual: s += (n - s^2) / (2 s), with 1 / (2 s) ~ r / 2^96.
    U128 sq = mul_64x64(s, s);
    if (less_128(n, sq)) {
        U128 d = sub_128(sq, n);
        U128 c = mul_64x64((d.hi << 24) | (d.lo >> 40), r);
        s -= (c.hi << 8) | (c.lo >> 56);
    } else {
        U128 d = sub_128(n, sq);
        U128 c = mul_64x64((d.hi << 24) | (d.lo >> 40), r);
        uint64_t step = (c.hi << 8) | (c.lo >> 56);
        s = (s + step < s) ? ~uint64_t{0} : s + step;
    }
    // Settle the floor exactly.
    sq = mul_64x64(s, s);
    while (less_128(n, sq)) {
        --s;
        sq = mul_64x64(s, s);
    }
    for (;;) {
        if (s == ~uint64_t{0}) break;
        U128 next = mul_64x64(s + 1, s + 1);
        if (less_128(n, next)) break;
        ++s;
        sq = next;
    }
    *residual = sub_128(n, sq);
    return s;
}

}  // namespace

}  // namespace sx_detail

SoftX87 sx_sqrt(SoftX87 a)
{
    using namespace sx_detail;
    Kind k = is_normal(a) ? Kind::NORMAL : classify(a);
    unsigned raised = 0;
    SoftX87 r;
    if (is_nan_or_unsupported(k)) {
        r = nan_result(a, k, &raised);
    } else if (k == Kind::ZERO) {
        r = a;  // sqrt(-0) = -0
    } else if (sign_of(a)) {
        raised |= SX_INVALID;  // before the denormal operand: no D for a negative denormal
        r = default_nan();
    } else if (k == Kind::INFINITE) {
        r = a;
    } else {
        if (k == Kind::DENORMAL) raised |= SX_DENORMAL;
        Unpacked u = unpack_finite(a);
        int32_t e = u.exponent - BIAS;
        // value = sig 2^(e-63) = n 2^(2j) with n = sig 2^64 (e odd) or sig 2^63 (e even).
        U128 n = (e & 1) ? U128{u.sig, 0} : U128{u.sig >> 1, u.sig << 63};
        U128 residual;
        uint64_t s = isqrt_128(n, &residual);
        uint64_t extra = 0;
        if (residual.hi | residual.lo) extra = (residual.hi || residual.lo > s) ? (HALF | 1) : 1;
        // The exponent halves, rounding down: floor(e / 2).
        int32_t exponent = (e >= 0 ? e / 2 : -((1 - e) / 2)) + BIAS;
        r = round_pack(0, exponent, s, extra, &raised);
    }
    raise_flags(raised);
    return r;
}
