// The fused butterfly and twiddle step against the separate operations they stand for,
// bit for bit and flag for flag, on random columns skewed towards their edges: sums of
// products 62 to 66 and 126 to 129 places apart, significands of all ones (carries out
// of the rounding) and of few bits (ties in the products and in the float stores),
// twiddles at the edges of the range the fused forms take, floats at the edges of the
// float shortcuts' range, pairs of floats whose difference is zero or not exact in a
// double, subnormal and zero parts. Where a fused form refuses, it must have written
// nothing. Seeded afresh in every run, the seed printed: SOFTX87_SEED=<seed> repeats a
// run, SOFTX87_SWEEP=<count> lengthens it (tests/support/softx87_generator.h).
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "softx87/internal/butterfly.h"
#include "softx87/softx87.h"
#include "tests/support/softx87_bits.h"
#include "tests/support/softx87_generator.h"

namespace {

using softx87_sweep::Generator;
using softx87_sweep::J;
using softx87_sweep::ONES;
using softx87_sweep::run_seed;
using softx87_sweep::sweep_count;

constexpr int32_t BIAS = 0x3FFF;

struct Butterfly {
    float re_a, im_a, re_b, im_b;
};

bool same_bits(const Butterfly& x, const Butterfly& y) { return std::memcmp(&x, &y, sizeof x) == 0; }

std::string show(const Butterfly& b)
{
    char s[80];
    std::snprintf(s, sizeof s, "%08x %08x %08x %08x", float_bits(b.re_a), float_bits(b.im_a), float_bits(b.re_b),
                  float_bits(b.im_b));
    return s;
}

// The butterfly by the separate operations, as the kernel writes it out.
Butterfly separate_butterfly(Butterfly x, SoftX87 ur, SoftX87 ui)
{
    const SoftX87 tr = sx_wide_difference(x.re_a, x.re_b);
    const SoftX87 ti = sx_wide_difference(x.im_a, x.im_b);
    Butterfly r;
    r.re_a = sx_float_sum(x.re_a, x.re_b);
    r.im_a = sx_float_sum(x.im_a, x.im_b);
    r.re_b = sx_to_float(sx_sum_of_products(ti, ui, ur, tr));
    r.im_b = sx_to_float(sx_difference_of_products(ti, ur, tr, ui));
    return r;
}

// A significand skewed towards carries (runs of ones) and ties (few bits).
uint64_t twiddle_significand(Generator& g)
{
    switch (g.below(4)) {
    case 0: return J | g.significand();
    case 1: return J | (uint64_t{1} << g.below(63)) | (uint64_t{1} << g.below(63));  // few bits
    case 2: return J | (ONES - (g.bits() >> g.below(64)));
    default: return J | g.bits();
    }
}

// What kind of twiddle a column has: each must be met by the fused butterfly.
enum TwiddleKind { ORDINARY, FAR_APART, RANGE_EDGE, OUTSIDE, TWIDDLE_KINDS };

SoftX87 twiddle_part(Generator& g, int32_t exponent)
{
    return X(static_cast<uint16_t>((g.below(2) << 15) | static_cast<uint32_t>(exponent)), twiddle_significand(g));
}

// A column's twiddle (ur, ui) of the given kind.
void column_twiddle(Generator& g, TwiddleKind kind, SoftX87* ur, SoftX87* ui)
{
    const int32_t e = BIAS - static_cast<int32_t>(g.below(8));
    switch (kind) {
    case ORDINARY:
        *ur = twiddle_part(g, e);
        *ui = twiddle_part(g, BIAS - static_cast<int32_t>(g.below(8)));
        break;
    case FAR_APART: {
        // One part 62 .. 66 or 126 .. 129 binades below the other: the products' sums
        // meet about as far apart.
        static const int32_t gaps[] = {62, 63, 64, 65, 66, 126, 127, 128, 129};
        *ur = twiddle_part(g, e);
        *ui = twiddle_part(g, e - gaps[g.below(9)]);
        if (g.below(2)) std::swap(*ur, *ui);
        break;
    }
    case RANGE_EDGE: {
        const int32_t edge = g.below(2) ? sx_detail::FUSED_LOW_EXPONENT : sx_detail::FUSED_HIGH_EXPONENT;
        *ur = twiddle_part(g, edge + static_cast<int32_t>(g.below(3)) - 1);
        *ui = twiddle_part(g, g.below(2) ? e : edge);
        break;
    }
    default:  // zero, denormal, pseudo-denormal, unnormal, infinite or NaN parts
        *ur = g.value();
        *ui = g.below(2) ? g.value() : twiddle_part(g, e);
        if (g.below(2)) std::swap(*ur, *ui);
        break;
    }
}

// A float with the given exponent field and a fraction of many or few bits.
float float_of(Generator& g, uint32_t field)
{
    uint32_t fraction = static_cast<uint32_t>(g.bits()) & 0x7FFFFFu;
    if (g.below(3) == 0) fraction &= ~0u << g.below(24);  // few bits: ties further down
    return bits_float((static_cast<uint32_t>(g.below(2)) << 31) | (field << 23) | fraction);
}

// A pair of butterfly inputs: near exponents mostly, the shortcuts' edges, gaps of 28
// and 29, equal values (zero difference), subnormals and zeros.
void float_pair(Generator& g, float* a, float* b)
{
    uint32_t field = 100 + g.below(50);
    switch (g.below(8)) {
    case 0: field = (g.below(2) ? 23 : 252) + g.below(3); break;  // 23, 24, 25 or 252, 253, 254
    case 1: field = 1 + g.below(254); break;
    default: break;
    }
    *a = float_of(g, field);
    const uint32_t kind = g.below(10);
    if (kind == 0) {
        *b = g.below(2) ? *a : -*a;  // a zero difference, or one twice a
    } else if (kind == 1) {
        *b = bits_float((static_cast<uint32_t>(g.below(2)) << 31) | (static_cast<uint32_t>(g.bits()) & 0x7FFFFFu));
    } else if (kind == 2) {
        const uint32_t gap = 27 + g.below(4);  // 27 .. 30: the double difference's limit
        *b = float_of(g, field > gap ? field - gap : field + gap);
    } else {
        const uint32_t near = field + g.below(5);
        *b = float_of(g, near >= 2 ? near - 2 : 1);
    }
    if (g.below(2)) std::swap(*a, *b);
}

// Fixed cases, each of a fault the sweeps meet only by chance: a butterfly with its
// floats and twiddle, what the separate operations give for b.re and raise, and whether
// the fused butterfly must take it or leave it to them. Taken, it must give their bits.
enum FusedVerdict { TAKES, REFUSES };

struct FixedButterfly {
    const char* name;
    uint32_t a_re, a_im, b_re, b_im;  // the floats' bits
    SoftX87 ur, ui;
    uint32_t re_b;  // b.re by the separate operations
    unsigned flags;
    FusedVerdict verdict;
};

void PrintTo(const FixedButterfly& c, std::ostream* out) { *out << c.name; }

constexpr uint32_t ONE = 0x3F800000u;

const FixedButterfly FIXED_BUTTERFLIES[] = {
    // tr = ti = 1: b.re = ui + ur = 1 + 2^-24 + 2^-64 + 2^-127, the smaller 64 places
    // down. Its lowest bit, 2^-127, is below the lower word and survives only as the
    // sticky bit: with it the sum rounds up to 1 + 2^-24 + 2^-63, above float's tie;
    // without, 2^-64 is a tie, to even 1 + 2^-24, a float tie that goes to 1.0.
    {"far_sticky", 0x40000000u, 0x40000000u, ONE, ONE, X(0x3FFF, 0x8000008000000000u), X(0x3FBF, 0x8000000000000001u),
     0x3F800001u, SX_INEXACT, TAKES},
    // tr = (2 - 2^-23) * 2^127 and ur = 1 + 2^-24: b.re = (2 - 2^-47) * 2^127 and a bit,
    // in float's top binade, where the store rounds it up past FLT_MAX: overflow, and
    // infinity written. Only the separate operations raise it.
    {"store_top_binade", 0x7EFFFFFFu, ONE, 0xFEFFFFFFu, 0x3F000000u, X(0x3FFF, 0x8000008000000000u),
     X(0x3F9B, 0x8000000000000000u), 0x7F800000u, SX_INEXACT | SX_OVERFLOW, REFUSES},
    // a.re and b.re 30 binades apart: tr = 1 + 2^-30 + 2^-53 needs 54 bits, and a double
    // rounds it to 1 + 2^-30. b.re = ti + tr = 1 + 2^-24 + 2^-53, 2^-53 above a float tie:
    // 1 + 2^-23 exactly, 1.0 from the double's difference.
    {"gap_of_30", ONE, 0x33800000u, 0xB0800001u, 0x30800000u, X(0x3FFF, 0x8000000000000000u),
     X(0x3FFF, 0x8000000000000000u), 0x3F800001u, SX_INEXACT, REFUSES},
};

class FusedButterflyFixed : public testing::TestWithParam<FixedButterfly> {};

TEST_P(FusedButterflyFixed, GivesTheSeparateOperationsBits)
{
    const FixedButterfly& c = GetParam();
    const Butterfly in = {bits_float(c.a_re), bits_float(c.a_im), bits_float(c.b_re), bits_float(c.b_im)};
    sx_flags = SX_INEXACT;
    const Butterfly want = separate_butterfly(in, c.ur, c.ui);
    EXPECT_EQ(c.re_b, float_bits(want.re_b)) << "separate b.re";
    EXPECT_EQ(c.flags, sx_flags) << "separate flags";

    sx_flags = SX_INEXACT;
    SxColumnTwiddle t;
    ASSERT_TRUE(sx_column_twiddle(c.ur, c.ui, &t));
    Butterfly got = in;
    const bool done = sx_twiddled_butterfly(&got.re_a, &got.im_a, &got.re_b, &got.im_b, &t);
    EXPECT_EQ(SX_INEXACT, sx_flags) << "raised on its own";
    EXPECT_EQ(c.verdict == TAKES, done);
    EXPECT_TRUE(same_bits(got, done ? want : in)) << "fused " << show(got) << ", separate " << show(want);
    sx_flags = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, FusedButterflyFixed, testing::ValuesIn(FIXED_BUTTERFLIES),
                         [](const testing::TestParamInfo<FixedButterfly>& info) { return info.param.name; });

TEST(FusedButterflySweep, MatchesTheSeparateOperations)
{
    Generator g(run_seed("FusedButterflySweep"));
    long taken[TWIDDLE_KINDS] = {};
    const long count = sweep_count();
    for (long n = 0; n < count; ++n) {
        const auto kind = static_cast<TwiddleKind>(g.below(TWIDDLE_KINDS));
        SoftX87 ur, ui;
        column_twiddle(g, kind, &ur, &ui);
        Butterfly in;
        float_pair(g, &in.re_a, &in.re_b);
        float_pair(g, &in.im_a, &in.im_b);

        sx_flags = SX_INEXACT;
        const Butterfly want = separate_butterfly(in, ur, ui);
        const unsigned want_flags = sx_flags;

        sx_flags = SX_INEXACT;
        SxColumnTwiddle t;
        if (!sx_column_twiddle(ur, ui, &t)) {
            ASSERT_NE(kind, ORDINARY) << hex(ur) << " " << hex(ui);
            continue;
        }
        Butterfly got = in;
        const bool done = sx_twiddled_butterfly(&got.re_a, &got.im_a, &got.re_b, &got.im_b, &t);
        ASSERT_EQ(SX_INEXACT, sx_flags) << "raised on its own";
        if (!done) {
            ASSERT_TRUE(same_bits(got, in)) << "refused but wrote " << show(got);
            continue;
        }
        ++taken[kind];
        ASSERT_EQ(SX_INEXACT, want_flags) << "taken where the separate operations raise more: " << show(in) << " "
                                          << hex(ur) << " " << hex(ui);
        ASSERT_TRUE(same_bits(got, want)) << "inputs " << show(in) << " twiddle " << hex(ur) << " " << hex(ui)
                                          << ": fused " << show(got) << ", separate " << show(want);
    }
    // Each kind of column the fused butterfly takes must have been taken, and often: a
    // sweep that falls back everywhere proves nothing. At the range's edges most results
    // are far outside float's range and refused; what is taken there is the sum of a
    // product with one 127 or more places below it.
    EXPECT_GT(taken[ORDINARY], count / 8);
    EXPECT_GT(taken[FAR_APART], count / 8);
    EXPECT_GT(taken[RANGE_EDGE], count / 100);
    sx_flags = 0;
}

// Two butterflies at once, by the two forms that take them: both taken and each what the
// single butterfly with its column's twiddle gives (held to the separate operations
// above), or neither written.
struct TwoButterfliesForm {
    const char* name;  // the sweep's, for its seed and the test's name
    int columns;       // 1: two butterflies of one column (one twiddle); 2: of two neighbouring columns
    bool (*fused)(Butterfly* b, const SxColumnTwiddle* t);  // b[0] with t[0], b[1] with t[columns - 1]
};

bool one_column_pair(Butterfly* b, const SxColumnTwiddle* t)
{
    return sx_twiddled_butterfly_pair(&b[0].re_a, &b[0].im_a, &b[0].re_b, &b[0].im_b, &b[1].re_a, &b[1].im_a,
                                      &b[1].re_b, &b[1].im_b, &t[0]);
}

bool two_columns_pair(Butterfly* b, const SxColumnTwiddle* t)
{
    return sx_twiddled_butterfly_two_columns(&b[0].re_a, &b[0].im_a, &b[0].re_b, &b[0].im_b, &b[1].re_a,
                                             &b[1].im_a, &b[1].re_b, &b[1].im_b, &t[0], &t[1]);
}

const TwoButterfliesForm TWO_BUTTERFLIES_FORMS[] = {
    {"FusedButterflyPairSweep", 1, one_column_pair},
    {"FusedTwoColumnsSweep", 2, two_columns_pair},
};

class FusedTwoButterfliesSweep : public testing::TestWithParam<TwoButterfliesForm> {};

TEST_P(FusedTwoButterfliesSweep, MatchesEachButterflyAlone)
{
    const TwoButterfliesForm& form = GetParam();
    Generator g(run_seed(form.name));
    long taken = 0;
    const long count = sweep_count() / 2;
    for (long n = 0; n < count; ++n) {
        SoftX87 ur[2], ui[2];
        for (int c = 0; c < form.columns; ++c) {
            column_twiddle(g, static_cast<TwiddleKind>(g.below(OUTSIDE)), &ur[c], &ui[c]);
        }
        Butterfly in[2];
        for (Butterfly& b : in) {
            float_pair(g, &b.re_a, &b.re_b);
            float_pair(g, &b.im_a, &b.im_b);
        }
        SxColumnTwiddle t[2];
        bool usable = true;
        for (int c = 0; c < form.columns; ++c) usable = usable && sx_column_twiddle(ur[c], ui[c], &t[c]);
        if (!usable) continue;
        if (form.columns == 1) t[1] = t[0];
        Butterfly got[2] = {in[0], in[1]};
        sx_flags = SX_INEXACT;
        const bool done = form.fused(got, t);
        ASSERT_EQ(SX_INEXACT, sx_flags) << "raised on its own";
        bool each[2];
        for (int k = 0; k < 2; ++k) {
            Butterfly one = in[k];
            each[k] = sx_twiddled_butterfly(&one.re_a, &one.im_a, &one.re_b, &one.im_b, &t[k]);
            if (done) {
                ASSERT_TRUE(same_bits(got[k], one)) << "butterfly " << k << ": " << show(in[k]);
            }
        }
        ASSERT_EQ(each[0] && each[1], done);
        if (!done) {
            ASSERT_TRUE(same_bits(got[0], in[0]) && same_bits(got[1], in[1])) << "refused but wrote";
            continue;
        }
        ++taken;
    }
    EXPECT_GT(taken, count / 16);
    sx_flags = 0;
}

INSTANTIATE_TEST_SUITE_P(Forms, FusedTwoButterfliesSweep, testing::ValuesIn(TWO_BUTTERFLIES_FORMS),
                         [](const testing::TestParamInfo<TwoButterfliesForm>& info) {
                             return std::string(info.param.name);
                         });

// The k = 0 column's butterfly: each of its four results what the float shortcuts give.
TEST(FusedUntwiddledSweep, MatchesTheSeparateOperations)
{
    Generator g(run_seed("FusedUntwiddledSweep"));
    long taken = 0;
    const long count = sweep_count();
    for (long n = 0; n < count; ++n) {
        Butterfly in;
        float_pair(g, &in.re_a, &in.re_b);
        float_pair(g, &in.im_a, &in.im_b);
        sx_flags = SX_INEXACT;
        const Butterfly want = {sx_float_sum(in.re_a, in.re_b), sx_float_sum(in.im_a, in.im_b),
                                sx_float_difference(in.re_a, in.re_b), sx_float_difference(in.im_a, in.im_b)};
        const unsigned want_flags = sx_flags;
        sx_flags = SX_INEXACT;
        Butterfly got = in;
        const bool done = sx_untwiddled_butterfly(&got.re_a, &got.im_a, &got.re_b, &got.im_b);
        ASSERT_EQ(SX_INEXACT, sx_flags) << "raised on its own";
        if (!done) {
            ASSERT_TRUE(same_bits(got, in)) << "refused but wrote " << show(got);
            continue;
        }
        ++taken;
        ASSERT_EQ(SX_INEXACT, want_flags) << show(in);
        ASSERT_TRUE(same_bits(got, want)) << "inputs " << show(in) << ": fused " << show(got) << ", separate "
                                          << show(want);
    }
    EXPECT_GT(taken, count / 4);
    sx_flags = 0;
}

// A twiddle recurrence operand: near 1 in magnitude mostly, tiny now and then (the
// residue of cos(pi/2)), at the range's edges, or anything at all.
SoftX87 recurrence_part(Generator& g)
{
    switch (g.below(8)) {
    case 0: return twiddle_part(g, BIAS - 60 - static_cast<int32_t>(g.below(70)));
    case 1: {
        const int32_t edge = g.below(2) ? sx_detail::FUSED_LOW_EXPONENT : sx_detail::FUSED_HIGH_EXPONENT;
        return twiddle_part(g, edge + static_cast<int32_t>(g.below(3)) - 1);
    }
    case 2: return g.value();
    default: return twiddle_part(g, BIAS - static_cast<int32_t>(g.below(12)));
    }
}

TEST(FusedTwiddleStepSweep, MatchesTheSeparateOperations)
{
    Generator g(run_seed("FusedTwiddleStepSweep"));
    long taken = 0;
    const long count = sweep_count();
    for (long n = 0; n < count; ++n) {
        const SoftX87 ur = recurrence_part(g), ui = recurrence_part(g);
        SoftX87 wr = recurrence_part(g), wi = recurrence_part(g);
        if (g.below(4) == 0) wr = X(static_cast<uint16_t>(wr.sign_exponent & 0x7FFF), ONES);  // cos near 1

        sx_flags = SX_INEXACT;
        const SoftX87 want_r = sx_difference_of_products(ur, wr, ui, wi);
        const SoftX87 want_i = sx_sum_of_products(ui, wr, ur, wi);
        const unsigned want_flags = sx_flags;

        sx_flags = SX_INEXACT;
        SoftX87 got_r = ur, got_i = ui;
        const bool done = sx_twiddle_step(&got_r, &got_i, wr, wi);
        ASSERT_EQ(SX_INEXACT, sx_flags) << "raised on its own";
        if (!done) {
            ASSERT_EQ(hex(ur) + hex(ui), hex(got_r) + hex(got_i)) << "refused but wrote";
            continue;
        }
        ++taken;
        const std::string operands = hex(ur) + " " + hex(ui) + " " + hex(wr) + " " + hex(wi);
        ASSERT_EQ(SX_INEXACT, want_flags) << operands;
        ASSERT_EQ(hex(want_r), hex(got_r)) << operands;
        ASSERT_EQ(hex(want_i), hex(got_i)) << operands;
    }
    EXPECT_GT(taken, count / 4);
    sx_flags = 0;
}

// The recurrence over twiddles taken apart: taken, it is the separate operations'
// step taken apart; refused, the twiddle is left as it was, and either the fused step
// over the values refuses too or its result is not a twiddle the fused butterfly takes.
TEST(FusedColumnTwiddleStepSweep, MatchesTheSeparateOperations)
{
    Generator g(run_seed("FusedColumnTwiddleStepSweep"));
    long taken = 0;
    const long count = sweep_count();
    for (long n = 0; n < count; ++n) {
        const SoftX87 ur = recurrence_part(g), ui = recurrence_part(g);
        SoftX87 wr = recurrence_part(g), wi = recurrence_part(g);
        if (g.below(4) == 0) wr = X(static_cast<uint16_t>(wr.sign_exponent & 0x7FFF), ONES);  // cos near 1
        SxColumnTwiddle u, w;
        if (!sx_column_twiddle(ur, ui, &u) || !sx_column_twiddle(wr, wi, &w)) continue;
        SoftX87 back_r, back_i;
        sx_column_twiddle_values(&u, &back_r, &back_i);
        ASSERT_EQ(hex(ur) + hex(ui), hex(back_r) + hex(back_i)) << "taken apart and packed again";

        sx_flags = SX_INEXACT;
        const SoftX87 want_r = sx_difference_of_products(ur, wr, ui, wi);
        const SoftX87 want_i = sx_sum_of_products(ui, wr, ur, wi);
        const unsigned want_flags = sx_flags;
        SxColumnTwiddle want;
        const bool want_taken = sx_column_twiddle(want_r, want_i, &want);

        sx_flags = SX_INEXACT;
        SxColumnTwiddle got = u;
        const bool done = sx_column_twiddle_step(&got, &w);
        ASSERT_EQ(SX_INEXACT, sx_flags) << "raised on its own";
        const std::string operands = hex(ur) + " " + hex(ui) + " " + hex(wr) + " " + hex(wi);
        if (!done) {
            ASSERT_EQ(0, std::memcmp(&got, &u, sizeof got)) << "refused but wrote";
            SoftX87 r = ur, i = ui;
            ASSERT_FALSE(sx_twiddle_step(&r, &i, wr, wi) && want_taken) << "refused a step it takes: " << operands;
            continue;
        }
        ++taken;
        ASSERT_EQ(SX_INEXACT, want_flags) << operands;
        ASSERT_TRUE(want_taken) << operands;
        SoftX87 got_r, got_i;
        sx_column_twiddle_values(&got, &got_r, &got_i);
        ASSERT_EQ(hex(want_r), hex(got_r)) << operands;
        ASSERT_EQ(hex(want_i), hex(got_i)) << operands;
    }
    EXPECT_GT(taken, count / 4);
    sx_flags = 0;
}

}  // namespace
