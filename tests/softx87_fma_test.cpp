// The rounding test's lanes (softx87/butterfly_fma.h) against the separate operations
// they stand for: every butterfly a lane takes has the separate operations' four floats
// and raises nothing the separate operations would not; and the test is no looser than
// proven: fixed butterflies whose products sum within a few bounds of a float rounding
// boundary, some below a power of two, are taken wrongly when the bound or the binade's
// half spacing is planted loose through the rules' seam. A sweep aimed at the test's
// boundaries (near-boundary sums, binade edges, cancellation, the ends of the ranges
// taken) at a fixed seed, longer with SOFTX87_SWEEP=<count>.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cfenv>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "softx87/butterfly_fma.h"
#include "softx87/fma_twiddle.h"
#include "softx87/softx87.h"
#include "tests/support/softx87_generator.h"

#if SX_FMA_LANES

namespace {

struct Case {
    float are, aim, bre, bim;
    SoftX87 ur, ui;
};

struct Outputs {
    float are, aim, bre, bim;
};

// By the separate operations from inexact raised; *other_flags the flags they raised
// beyond it.
Outputs separate_outputs(const Case& c, unsigned* other_flags)
{
    sx_flags = SX_INEXACT;
    const SoftX87 tr = sx_wide_difference(c.are, c.bre);
    const SoftX87 ti = sx_wide_difference(c.aim, c.bim);
    Outputs o;
    o.are = sx_float_sum(c.are, c.bre);
    o.aim = sx_float_sum(c.aim, c.bim);
    o.bre = sx_to_float(sx_sum_of_products(ti, c.ui, c.ur, tr));
    o.bim = sx_to_float(sx_difference_of_products(ti, c.ur, tr, c.ui));
    *other_flags = sx_flags & ~SX_INEXACT;
    sx_flags = 0;
    return o;
}

uint32_t bits_of(float x)
{
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

std::string show(const Case& c)
{
    char s[160];
    std::snprintf(s, sizeof s, "a %08x %08x b %08x %08x ur %04x:%016llx ui %04x:%016llx", bits_of(c.are),
                  bits_of(c.aim), bits_of(c.bre), bits_of(c.bim), c.ur.sign_exponent,
                  static_cast<unsigned long long>(c.ur.significand), c.ui.sign_exponent,
                  static_cast<unsigned long long>(c.ui.significand));
    return s;
}

struct Verdict {
    unsigned long taken = 0, wrong = 0;
    std::string first_wrong;
};

// The cases through a lane under rules, a block at a time (a at points 0 .. 7, b at
// 8 .. 15); every taken one checked. A case whose twiddle the lanes do not take is left
// inactive.
Verdict run_lane(SxFmaLane lane, const std::vector<Case>& cases, const SxFmaRules& rules)
{
    Verdict v;
    for (size_t start = 0; start < cases.size(); start += SX_FMA_BLOCK) {
        float x[4 * SX_FMA_BLOCK];
        SxFmaTwiddles t;
        uint32_t active = 0;
        for (unsigned e = 0; e < SX_FMA_BLOCK; ++e) {
            x[2 * e] = x[2 * e + 1] = 1.0f;
            x[2 * (e + SX_FMA_BLOCK)] = x[2 * (e + SX_FMA_BLOCK) + 1] = 0.5f;
            t.ur_hi[e] = t.ui_hi[e] = 0.5;
            t.ur_lo[e] = t.ui_lo[e] = 0.0;
            if (start + e >= cases.size()) continue;
            const Case& c = cases[start + e];
            SxColumnTwiddle ct;
            if (!sx_column_twiddle(c.ur, c.ui, &ct) ||
                !sx_fma_twiddle(&ct, &t.ur_hi[e], &t.ur_lo[e], &t.ui_hi[e], &t.ui_lo[e]))
                continue;
            active |= 1u << e;
            x[2 * e] = c.are;
            x[2 * e + 1] = c.aim;
            x[2 * (e + SX_FMA_BLOCK)] = c.bre;
            x[2 * (e + SX_FMA_BLOCK) + 1] = c.bim;
        }
        float before[4 * SX_FMA_BLOCK];
        std::memcpy(before, x, sizeof x);
        sx_flags = SX_INEXACT;
        std::feclearexcept(FE_ALL_EXCEPT);
        const uint32_t taken = lane(x, 0, 1, SX_FMA_BLOCK, active, &t, &rules);
        EXPECT_EQ(0, std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW))
            << "a lane raised a host flag but inexact";
        EXPECT_EQ(SX_INEXACT, sx_flags) << "a lane raised a flag of the software x87";
        EXPECT_EQ(0u, taken & ~active) << "a lane took an inactive butterfly";
        for (unsigned e = 0; e < SX_FMA_BLOCK; ++e) {
            const float* a = &x[2 * e];
            const float* b = &x[2 * (e + SX_FMA_BLOCK)];
            if (!((taken >> e) & 1)) {
                EXPECT_EQ(0, std::memcmp(a, &before[2 * e], 2 * sizeof(float))) << "a refused butterfly was written";
                EXPECT_EQ(0, std::memcmp(b, &before[2 * (e + SX_FMA_BLOCK)], 2 * sizeof(float)));
                continue;
            }
            ++v.taken;
            unsigned other = 0;
            const Outputs o = separate_outputs(cases[start + e], &other);
            const bool same = bits_of(o.are) == bits_of(a[0]) && bits_of(o.aim) == bits_of(a[1]) &&
                              bits_of(o.bre) == bits_of(b[0]) && bits_of(o.bim) == bits_of(b[1]) && other == 0;
            if (!same && v.wrong++ == 0) {
                char s[120];
                std::snprintf(s, sizeof s, " gives %08x %08x %08x %08x, the separate operations %08x %08x %08x %08x",
                              bits_of(a[0]), bits_of(a[1]), bits_of(b[0]), bits_of(b[1]), bits_of(o.are),
                              bits_of(o.aim), bits_of(o.bre), bits_of(o.bim));
                v.first_wrong = show(cases[start + e]) + s;
            }
        }
    }
    return v;
}

std::vector<SxFmaLaneKind> supported_lanes()
{
    std::vector<SxFmaLaneKind> kinds;
    for (SxFmaLaneKind k : {SX_LANE_SCALAR, SX_LANE_AVX2, SX_LANE_AVX512})
        if (sx_fma_lane_of(k) != nullptr) kinds.push_back(k);
    return kinds;
}

std::string lane_name(const testing::TestParamInfo<SxFmaLaneKind>& info)
{
    static const char* const names[] = {"Fused", "Scalar", "Avx2", "Avx512"};
    return names[info.param];
}

// Random butterflies near 1: almost all taken.
std::vector<Case> plain_cases(unsigned count)
{
    softx87_sweep::Generator g(7);
    std::vector<Case> cases;
    for (unsigned i = 0; i < count; ++i) {
        auto f = [&] { return static_cast<float>((static_cast<double>(g.bits() >> 11) * 0x1p-53) - 0.5); };
        const double angle = (static_cast<double>(g.bits() >> 11) * 0x1p-53) * 6.283185307179586;
        cases.push_back(Case{f(), f(), f(), f(), sx_from_double(std::cos(angle)), sx_from_double(std::sin(angle))});
    }
    return cases;
}

class FmaLane : public testing::TestWithParam<SxFmaLaneKind> {};

TEST_P(FmaLane, TakesPlainButterfliesWithTheSeparateOperationsBits)
{
    const std::vector<Case> cases = plain_cases(4096);
    const Verdict v = run_lane(sx_fma_lane_of(GetParam()), cases, SX_FMA_PROVEN_RULES);
    EXPECT_EQ(0u, v.wrong) << v.first_wrong;
    EXPECT_GE(v.taken * 1000, cases.size() * 999) << v.taken << " of " << cases.size() << " taken";
}


// Butterflies built to put b.re = ti*ui + ur*tr within a few bounds of a float rounding
// boundary m: ui solved for in the software x87 from the target m + k * step, k from
// -count to count, the other values fixed, then moved by -8 .. 8 units of its last place
// (a fixed pattern in k), so that the product's rounding is not the one the solving
// undid; the sum lies near m, on either side, where the x87's three roundings decide
// which float it stores.
std::vector<Case> near_boundary(float are, float bre, float aim, float bim, double ur, SoftX87 m, double step,
                                int count)
{
    std::vector<Case> cases;
    const SoftX87 tr = sx_wide_difference(are, bre);
    const SoftX87 ti = sx_wide_difference(aim, bim);
    const SoftX87 u = sx_from_double(ur);
    for (int k = -count; k <= count; ++k) {
        const SoftX87 target = m + sx_from_double(step * k);
        SoftX87 ui = (target - u * tr) / ti;
        ui.significand += static_cast<uint64_t>(static_cast<int64_t>((k + count) * 7 % 17) - 8);
        cases.push_back(Case{are, aim, bre, bim, u, ui});
    }
    return cases;
}

// m: the boundary above f, or below it.
SoftX87 boundary_above(float f) { return sx_from_double(static_cast<double>(f) + std::ldexp(std::nextafter(f, 2 * f) - f, -1)); }
SoftX87 boundary_below_power_of_two(float p) { return sx_from_double(static_cast<double>(p) - std::ldexp(p, -25)); }

// On both sides of a boundary near 0.8; near 0.3 with cancellation (ur * tr near -0.9);
// below 1.0 and below 2^-10, where the spacing halves, with the products near 200 and
// -199, so that the x87's roundings of them move the sum by more than its own last place.
std::vector<Case> fixed_boundary_cases()
{
    std::vector<Case> all;
    const auto add = [&](const std::vector<Case>& more) { all.insert(all.end(), more.begin(), more.end()); };
    add(near_boundary(0.75f, 0.125f, 0.6875f, -0.3125f, 0.3, boundary_above(0.8f), 0x1p-70, 256));
    add(near_boundary(0.9f, -0.6f, 0.5f, -0.25f, -0.6, boundary_above(0.3f), 0x1p-70, 256));
    add(near_boundary(60.5f, -39.5f, 80.25f, -20.25f, -1.99, boundary_below_power_of_two(1.0f), 0x1p-60, 256));
    add(near_boundary(60.5f, -39.5f, 80.25f, -20.25f, -1.99, boundary_below_power_of_two(0x1p-10f), 0x1p-62, 256));
    return all;
}

// The rules with one constant planted wrong.
SxFmaRules planted(double bound_scale, double half_spacing, double binade_half_spacing)
{
    return SxFmaRules{bound_scale, half_spacing, binade_half_spacing};
}

TEST_P(FmaLane, TakesOnlyWhatTheProvenRulesDecideNearBoundaries)
{
    const std::vector<Case> cases = fixed_boundary_cases();
    const Verdict v = run_lane(sx_fma_lane_of(GetParam()), cases, SX_FMA_PROVEN_RULES);
    EXPECT_EQ(0u, v.wrong) << v.first_wrong;
    EXPECT_GT(v.taken * 4, cases.size()) << "the proven rules must still take a good share of them";
    std::printf("near boundaries: %lu of %zu taken\n", v.taken, cases.size());
}

// Butterflies the x87 stores on the far side of a float rounding boundary from the exact
// sum of its products: each within 2^-64 of the boundary, found by a search near
// boundaries (one below 1.0, whose float is the binade's top) and kept here as bits.
Case bits_case(uint32_t are, uint32_t aim, uint32_t bre, uint32_t bim, uint16_t ur_exponent, uint64_t ur,
               uint16_t ui_exponent, uint64_t ui)
{
    float f[4];
    const uint32_t b[4] = {are, aim, bre, bim};
    std::memcpy(f, b, sizeof f);
    return Case{f[0], f[1], f[2], f[3], sx_from_bits(ur_exponent, ur), sx_from_bits(ui_exponent, ui)};
}

const std::vector<Case>& crossing_cases()
{
    static const std::vector<Case> cases = {
        bits_case(0x3f85e000, 0x3eb3a000, 0x3f280000, 0xbee80000, 0x3ffd, 0xede110000065d6d4, 0x3ffe, 0xa9eee00eed033ae1),
        bits_case(0x3f11a000, 0x3f33b000, 0x3f0c0000, 0xbe480000, 0x3ffd, 0xb31468000066ebaa, 0x3ffe, 0xc9d829ea67c9cc5a),
        bits_case(0x3f9f6000, 0x3ea6e000, 0x3e980000, 0xbe000000, 0x3ffd, 0xef2c980000d5a782, 0x3fff, 0x9e1f0670d23cee9f),
        bits_case(0x3fd8c800, 0x3f72d000, 0x3f780000, 0xbdf00000, 0x3ffd, 0xcc604000004a1bf8, 0x3ffd, 0xcf262aea79aca1bc),
    };
    return cases;
}

// Refused under the proven rules, so the separate operations decide them.
TEST_P(FmaLane, RefusesTheButterfliesTheX87StoresAcrossABoundary)
{
    const Verdict v = run_lane(sx_fma_lane_of(GetParam()), crossing_cases(), SX_FMA_PROVEN_RULES);
    EXPECT_EQ(0u, v.taken);
}

// A bound 2^3 too small takes each, with the wrong float: the suite catches it.
TEST_P(FmaLane, CatchesALoosenedBound)
{
    const Verdict v = run_lane(sx_fma_lane_of(GetParam()), crossing_cases(), planted(0x1p-66, 0x1p-24, 0x1p-25));
    EXPECT_EQ(crossing_cases().size(), v.wrong) << "a bound of 2^-66 went unnoticed";
}

// Below a power of two the spacing halves: the test's h there is 2^(e - 25). Left out,
// the lane takes sums within B above the boundary below 1.0 that the proven rules refuse
// (no such sum is stored across it by the x87, whose boundary there is even at 64 bits:
// a sum above it never rounds below it, so the planted rule changes which are taken,
// not their floats; the proof does not lean on that).
TEST_P(FmaLane, CatchesADroppedBinadeCase)
{
    const std::vector<Case> cases =
        near_boundary(60.5f, -39.5f, 80.25f, -20.25f, -1.99, boundary_below_power_of_two(1.0f), 0x1p-60, 256);
    const Verdict proven = run_lane(sx_fma_lane_of(GetParam()), cases, SX_FMA_PROVEN_RULES);
    const Verdict dropped = run_lane(sx_fma_lane_of(GetParam()), cases, planted(0x1.004p-63, 0x1p-24, 0x1p-24));
    EXPECT_EQ(0u, proven.wrong) << proven.first_wrong;
    EXPECT_GT(dropped.taken, proven.taken) << "a full spacing below a power of two went unnoticed";
}

// A difference of 25 bits times a twiddle within 2^-59 of 1: the double sum is a float
// tie itself, which the host's conversion sends to the even float, not the one the sum
// lies nearer; the lane takes the nearer.
TEST_P(FmaLane, TakesTheNeighbourOfATieTheConversionChose)
{
    const Case c{0x1.a2f746p-2f, -0x1.6ce2dap-5f, 0x1.5dcebcp-2f, -0x1.c6338cp-4f, sx_from_double(-0x1.688p-61),
                 sx_from_double(1.0) - sx_from_double(0x1.bp-59)};
    const Verdict v = run_lane(sx_fma_lane_of(GetParam()), std::vector<Case>(8, c), SX_FMA_PROVEN_RULES);
    EXPECT_EQ(0u, v.wrong) << v.first_wrong;
    EXPECT_EQ(8u, v.taken);
}


// A float of any kind now and then (zero, subnormal, infinity, NaN, the ends of the range
// taken), else near 1 with few or many bits.
float sweep_float(softx87_sweep::Generator& g)
{
    static const uint32_t edges[] = {0x00000000, 0x80000001, 0x007FFFFF, 0x7F800000, 0xFFC00000, 0x0C000000,
                                     0x0BFFFFFF, 0x7E800000, 0x7E7FFFFF, 0x7F7FFFFF, 0x0C7FFFFF, 0x3F800000};
    uint32_t bits;
    switch (g.below(16)) {
    case 0: bits = edges[g.below(12)]; break;
    case 1: bits = (g.below(2) << 31) | ((24 + g.below(230)) << 23) | static_cast<uint32_t>(g.bits() & 0x7FFFFF); break;
    case 2: bits = 0x3F000000 | static_cast<uint32_t>(g.bits() & 0x7F0000); break;  // few bits
    default: bits = (g.below(2) << 31) | ((124 + g.below(4)) << 23) | static_cast<uint32_t>(g.bits() & 0x7FFFFF);
    }
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A twiddle part: near 1 or 0 (the recurrence's residues), at the ends of the range the
// lanes take (2^-300, 4) and past them.
SoftX87 sweep_twiddle(softx87_sweep::Generator& g)
{
    static const int32_t exponents[] = {0x3FFE, 0x3FFF, 0x3FFD, 0x3FBE, 0x3FBC, 0x3FFF - 300, 0x3FFF - 301, 0x4000, 0x4001};
    const uint16_t sign = static_cast<uint16_t>(g.below(2) << 15);
    const int32_t e = g.below(4) == 0 ? exponents[g.below(9)] : 0x3FFE + static_cast<int32_t>(g.below(2));
    return sx_from_bits(static_cast<uint16_t>(sign | e), g.significand() | softx87_sweep::J);
}

// The sweep's cases: a third anything of the above, a third near a boundary (ui solved
// for a sum within a few bounds of one, binade edges among them), a third cancelling
// (ur * tr against ti * ui to within 2^-20 .. 2^-40).
std::vector<Case> sweep_cases(softx87_sweep::Generator& g, unsigned count)
{
    std::vector<Case> cases;
    while (cases.size() < count) {
        const float are = sweep_float(g), aim = sweep_float(g), bre = sweep_float(g), bim = sweep_float(g);
        SoftX87 ur = sweep_twiddle(g), ui = sweep_twiddle(g);
        const unsigned kind = g.below(3);
        if (kind != 0 && std::isfinite(are - bre) && std::isfinite(aim - bim) && aim != bim) {
            const SoftX87 tr = sx_wide_difference(are, bre), ti = sx_wide_difference(aim, bim);
            const SoftX87 v = ur * tr + ti * ui;
            float f = sx_to_float(v);
            if (kind == 2) f = sx_to_float(ur * tr) * std::ldexp(1.0f, -20 - static_cast<int>(g.below(20)));
            if (std::isfinite(f) && f != 0) {
                const bool binade = g.below(4) == 0;
                const float edge = binade ? std::ldexp(1.0f, std::ilogb(f)) : f;
                const SoftX87 m = binade ? sx_from_double(std::copysign(std::ldexp(std::fabs(edge), -25), edge) * -1 + edge)
                                         : boundary_above(f);
                const double a = std::fabs(sx_to_double(ur * tr)) + std::fabs(sx_to_double(ti * ui));
                const double delta = a * std::ldexp(static_cast<double>(static_cast<int>(g.below(65)) - 32), -66);
                ui = (m + sx_from_double(delta) - ur * tr) / ti;
                ui.significand += g.below(3) - 1;
                ui.significand |= softx87_sweep::J;
            }
        }
        cases.push_back(Case{are, aim, bre, bim, ur, ui});
    }
    return cases;
}

// Every case the lane takes has the separate operations' bits, at the fixed seed;
// SOFTX87_SWEEP=<count> runs count cases (200000 by default).
TEST_P(FmaLane, SweepAtTheTestsBoundaries)
{
    softx87_sweep::Generator g(softx87_sweep::FIXED_SWEEP_SEED);
    const std::vector<Case> cases = sweep_cases(g, static_cast<unsigned>(softx87_sweep::sweep_count()));
    const Verdict v = run_lane(sx_fma_lane_of(GetParam()), cases, SX_FMA_PROVEN_RULES);
    EXPECT_EQ(0u, v.wrong) << v.first_wrong;
    std::printf("sweep: %lu of %zu taken\n", v.taken, cases.size());
}

INSTANTIATE_TEST_SUITE_P(EveryLane, FmaLane, testing::ValuesIn(supported_lanes()), lane_name);

}  // namespace

#endif
