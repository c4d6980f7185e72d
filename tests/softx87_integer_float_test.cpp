// The fused butterfly's float steps in integer arithmetic (softx87/internal/butterfly.h),
// which the DOS program's software path runs for want of a float unit, against the
// host's own: integer_float_sum against the host's float sum, integer_exact_difference
// against the difference by a double, bit for bit, on the floats the fused forms let
// through (exponent fields 24 .. 253). Fixed cases for each step's edges (ties either
// way, a carry out of the rounding, cancellations, the sticky bit alone and beside a
// tie, operands 31 and 32 places apart, the range's ends), then every gap from 0 to 40
// places over significands of all ones, of one bit and between, in every sign.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "softx87/internal/butterfly.h"

namespace {

struct Operands {
    uint32_t a, b;  // the floats' bits
};

std::string show(const Operands& o)
{
    char s[40];
    std::snprintf(s, sizeof s, "%08x %08x", o.a, o.b);
    return s;
}

uint32_t make(uint32_t sign, uint32_t field, uint32_t fraction) { return (sign << 31) | (field << 23) | fraction; }

// 1.0 is field 127; a place below its last one is 2^-24, field 103.
const std::vector<Operands> kFixed = {
    {make(0, 127, 0), make(0, 127, 0)},               // 1 + 1: a carry to the next binade, exact
    {make(0, 127, 0), make(0, 103, 0)},               // 1 + 2^-24: a tie, kept even
    {make(0, 127, 1), make(0, 103, 0)},               // (1 + 2^-23) + 2^-24: a tie, rounded up to even
    {make(0, 127, 0x7FFFFF), make(0, 103, 0)},        // all ones plus half a place: a carry out of the rounding
    {make(0, 127, 0x7FFFFF), make(0, 104, 0)},        // all ones plus a place: exactly 2
    {make(0, 127, 0x7FFFFE), make(0, 120, 0x008181)}, // a carry whose bit shifted out makes a tie round up
    {make(0, 127, 0), make(1, 102, 0)},               // 1 - 2^-25: a tie below the binade, to 1
    {make(0, 127, 0), make(1, 103, 0)},               // 1 - 2^-24: exact, one binade down
    {make(0, 127, 0), make(1, 127, 0)},               // 1 - 1: +0
    {make(1, 127, 0), make(0, 127, 0)},               // -1 + 1: +0
    {make(0, 130, 0x400000), make(1, 130, 0x3FFFFF)}, // cancellation of 23 places, 0 apart
    {make(0, 130, 0), make(1, 129, 0x7FFFFF)},        // cancellation, 1 apart
    {make(0, 127, 0), make(0, 87, 0)},                // 1 + 2^-40: the sticky bit alone
    {make(0, 127, 0), make(1, 87, 0)},                // 1 - 2^-40: back up to 1
    {make(0, 127, 1), make(1, 87, 0)},                // (1 + 2^-23) - 2^-40
    {make(0, 127, 0), make(0, 103, 1)},               // 1 + (2^-24 + 2^-47): above the tie by the sticky bit
    {make(0, 127, 1), make(1, 103, 1)},               // below the tie by the sticky bit, subtracted
    {make(0, 127, 0x123456), make(0, 96, 0x7FFFFF)},  // 31 places apart
    {make(0, 127, 0x123456), make(0, 95, 0x7FFFFF)},  // 32 apart
    {make(0, 127, 0x123456), make(1, 95, 0x7FFFFF)},  // 32 apart, subtracted
    {make(0, 253, 0x7FFFFF), make(0, 253, 0x7FFFFF)}, // the range's top: up to field 254, finite
    {make(1, 253, 0x400000), make(1, 252, 0x7FFFFF)}, // negative, at the top
    {make(0, 24, 0), make(1, 24, 1)},                 // the range's foot: a difference of one place of 2^-126
    {make(0, 24, 0x7FFFFF), make(0, 24, 0x7FFFFF)},   // at the foot, a carry
    {make(1, 140, 0x2AAAAA), make(1, 135, 0x555555)}, // like signs, both negative
    {make(1, 140, 0x2AAAAA), make(0, 135, 0x555555)}, // unlike, the negative one larger
};

// Every gap 0 .. 40 over significands of all ones, of one bit and between, each pair
// in all four signs (expect_hosts_bits takes both orders).
std::vector<Operands> gap_cases()
{
    const uint32_t fractions[] = {0, 1, 0x7FFFFF, 0x400000, 0x555555, 0x3FFFFF};
    std::vector<Operands> cases;
    for (uint32_t gap = 0; gap <= 40; ++gap) {
        for (uint32_t fa : fractions) {
            for (uint32_t fb : fractions) {
                for (uint32_t signs = 0; signs < 4; ++signs) {
                    const uint32_t a = make(signs & 1, 150, fa), b = make(signs >> 1, 150 - gap, fb);
                    cases.push_back({a, b});
                }
            }
        }
    }
    return cases;
}

uint32_t field_of(uint32_t bits) { return (bits >> 23) & 0xFF; }

// Both steps on a and b, in that order and swapped, against the host's.
void expect_hosts_bits(const Operands& o)
{
    for (const Operands& x : {o, Operands{o.b, o.a}}) {
        const uint32_t sum = float_bits(sx_detail::host_float_add(bits_float(x.a), bits_float(x.b)));
        EXPECT_EQ(sx_detail::integer_float_sum(x.a, x.b), sum) << "sum " << show(x);
        const uint32_t fa = field_of(x.a), fb = field_of(x.b);
        if ((fa > fb ? fa - fb : fb - fa) > 28) continue;  // exact_difference's precondition
        sx_detail::Fields expected{}, got{};
        const bool taken = sx_detail::exact_difference(bits_float(x.a), bits_float(x.b), &expected);
        ASSERT_EQ(sx_detail::integer_exact_difference(x.a, x.b, &got), taken) << "difference " << show(x);
        if (!taken) continue;
        EXPECT_EQ(got.sig, expected.sig) << "difference " << show(x);
        EXPECT_EQ(got.sign_exponent, expected.sign_exponent) << "difference " << show(x);
    }
}

class IntegerFloatStep : public testing::TestWithParam<Operands> {};

TEST_P(IntegerFloatStep, GivesTheHostsBits) { expect_hosts_bits(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Softx87, IntegerFloatStep, testing::ValuesIn(kFixed),
                         [](const testing::TestParamInfo<Operands>& info) { return show(info.param).replace(8, 1, "_"); });

TEST(IntegerFloatSteps, GiveTheHostsBitsAtEveryGap)
{
    for (const Operands& o : gap_cases()) expect_hosts_bits(o);
}

}  // namespace
