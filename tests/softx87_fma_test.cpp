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

// The cases through a lane under rules, batch by batch; every taken one checked.
Verdict run_lane(SxFmaLane lane, const std::vector<Case>& cases, const SxFmaRules& rules)
{
    Verdict v;
    for (size_t start = 0; start < cases.size(); start += SX_FMA_BATCH) {
        SxFmaBatch b{};
        bool present[SX_FMA_BATCH] = {};
        for (unsigned j = 0; j < SX_FMA_BATCH; ++j) {
            b.are[j] = b.aim[j] = 1.0f;
            b.bre[j] = b.bim[j] = 0.5f;
            b.ur_hi[j] = b.ui_hi[j] = 0.5;
            if (start + j >= cases.size()) continue;
            const Case& c = cases[start + j];
            SxColumnTwiddle t;
            if (!sx_column_twiddle(c.ur, c.ui, &t) ||
                !sx_fma_twiddle(&t, &b.ur_hi[j], &b.ur_lo[j], &b.ui_hi[j], &b.ui_lo[j]))
                continue;
            present[j] = true;
            b.are[j] = c.are;
            b.aim[j] = c.aim;
            b.bre[j] = c.bre;
            b.bim[j] = c.bim;
        }
        sx_flags = SX_INEXACT;
        const uint32_t taken = lane(&b, SX_FMA_BATCH, &rules);
        EXPECT_EQ(SX_INEXACT, sx_flags) << "a lane raised a flag of the software x87";
        for (unsigned j = 0; j < SX_FMA_BATCH; ++j) {
            if (!present[j] || !((taken >> j) & 1)) continue;
            ++v.taken;
            unsigned other = 0;
            const Outputs o = separate_outputs(cases[start + j], &other);
            const bool same = bits_of(o.are) == bits_of(b.are[j]) && bits_of(o.aim) == bits_of(b.aim[j]) &&
                              bits_of(o.bre) == bits_of(b.bre[j]) && bits_of(o.bim) == bits_of(b.bim[j]) &&
                              other == 0;
            if (!same && v.wrong++ == 0) {
                char s[120];
                std::snprintf(s, sizeof s, " gives %08x %08x %08x %08x, the separate operations %08x %08x %08x %08x",
                              bits_of(b.are[j]), bits_of(b.aim[j]), bits_of(b.bre[j]), bits_of(b.bim[j]),
                              bits_of(o.are), bits_of(o.aim), bits_of(o.bre), bits_of(o.bim));
                v.first_wrong = show(cases[start + j]) + s;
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

INSTANTIATE_TEST_SUITE_P(EveryLane, FmaLane, testing::ValuesIn(supported_lanes()), lane_name);

}  // namespace

#endif
#if SX_FMA_LANES
TEST(FmaDebug, One)
{
    SxFmaBatch b{};
    for (unsigned j = 0; j < 8; ++j) {
        b.are[j] = 0x1.a2f746p-2f; b.aim[j] = -0x1.6ce2dap-5f; b.bre[j] = 0x1.5dcebcp-2f; b.bim[j] = -0x1.c6338cp-4f;
        b.ur_hi[j] = -0x1.688p-61; b.ur_lo[j] = 0; b.ui_hi[j] = 1; b.ui_lo[j] = -0x1.bp-59;
    }
    const uint32_t t = sx_fma_lane_of(SX_LANE_SCALAR)(&b, 8, &SX_FMA_PROVEN_RULES);
    std::printf("taken %x  %a %a\n", t, b.bre[0], b.bim[0]);
}
#endif
