// The software extended type against the x87 itself, bit for bit: every operation's
// value and all six exception flags, on a table of hard cases and on a random sweep
// skewed towards the boundaries. Wherever the target has an x87, whatever long double is.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config/arithmetic.h"
#include "softx87/softx87.h"
#include "tests/support/softx87_bits.h"

#if DRAVOLIN_TARGET_HAS_X87

namespace {

constexpr unsigned ALL_FLAGS = 0x3F;

struct Outcome {
    SoftX87 value;
    unsigned flags;
};

struct FloatOutcome {
    uint32_t bits;
    unsigned flags;
};

struct DoubleOutcome {
    uint64_t bits;
    unsigned flags;
};

// The x87 operations, each from a freshly initialised unit (all exceptions masked, 64-bit
// precision, rounding to nearest), in assembly so that no compiler picks SSE or folds.
struct Ext {
    unsigned char bytes[16];
};

Ext to_ext(SoftX87 x)
{
    Ext e{};
    std::memcpy(e.bytes, &x.significand, 8);
    std::memcpy(e.bytes + 8, &x.sign_exponent, 2);
    return e;
}

SoftX87 from_ext(const Ext& e)
{
    SoftX87 x;
    std::memcpy(&x.significand, e.bytes, 8);
    std::memcpy(&x.sign_exponent, e.bytes + 8, 2);
    return x;
}

#define HW_BINARY(name, instruction)                                                              \
    Outcome name(SoftX87 a, SoftX87 b)                                                            \
    {                                                                                             \
        Ext ea = to_ext(a), eb = to_ext(b), er{};                                                 \
        uint16_t sw;                                                                              \
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %3\n\t" instruction "\n\tfstpt %0\n\tfnstsw %1" \
                         : "=m"(er), "=m"(sw)                                                     \
                         : "m"(ea), "m"(eb));                                                     \
        return Outcome{from_ext(er), sw & ALL_FLAGS};                                             \
    }

// AT&T's reversed forms pop st(1) op st(0), that is a op b.
HW_BINARY(hw_add, "faddp")
HW_BINARY(hw_subtract, "fsubrp")
HW_BINARY(hw_multiply, "fmulp")
HW_BINARY(hw_divide, "fdivrp")

Outcome hw_sqrt(SoftX87 a)
{
    Ext ea = to_ext(a), er{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tfldt %2\n\tfsqrt\n\tfstpt %0\n\tfnstsw %1" : "=m"(er), "=m"(sw) : "m"(ea));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

FloatOutcome hw_to_float(SoftX87 a)
{
    Ext ea = to_ext(a);
    uint32_t r;
    uint16_t sw;
    __asm__ volatile("fninit\n\tfldt %2\n\tfstps %0\n\tfnstsw %1" : "=m"(r), "=m"(sw) : "m"(ea));
    return FloatOutcome{r, sw & ALL_FLAGS};
}

DoubleOutcome hw_to_double(SoftX87 a)
{
    Ext ea = to_ext(a);
    uint64_t r;
    uint16_t sw;
    __asm__ volatile("fninit\n\tfldt %2\n\tfstpl %0\n\tfnstsw %1" : "=m"(r), "=m"(sw) : "m"(ea));
    return DoubleOutcome{r, sw & ALL_FLAGS};
}

Outcome hw_from_float(uint32_t bits)
{
    Ext er{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tflds %2\n\tfstpt %0\n\tfnstsw %1" : "=m"(er), "=m"(sw) : "m"(bits));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

Outcome hw_from_double(uint64_t bits)
{
    Ext er{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tfldl %2\n\tfstpt %0\n\tfnstsw %1" : "=m"(er), "=m"(sw) : "m"(bits));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

Outcome hw_from_int16(int16_t v)
{
    Ext er{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tfilds %2\n\tfstpt %0\n\tfnstsw %1" : "=m"(er), "=m"(sw) : "m"(v));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

Outcome hw_from_int64(int64_t v)
{
    Ext er{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tfildll %2\n\tfstpt %0\n\tfnstsw %1" : "=m"(er), "=m"(sw) : "m"(v));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

// The condition codes of fcom (ordered) or fucom (unordered) of a against b, and the flags.
struct CompareOutcome {
    unsigned codes;  // C3 (0x40), C2 (0x04), C0 (0x01)
    unsigned flags;
};

CompareOutcome hw_compare(SoftX87 a, SoftX87 b, bool quiet)
{
    Ext ea = to_ext(a), eb = to_ext(b);
    uint16_t sw;
    if (quiet)
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %1\n\tfucompp\n\tfnstsw %0" : "=m"(sw) : "m"(ea), "m"(eb));
    else
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %1\n\tfcompp\n\tfnstsw %0" : "=m"(sw) : "m"(ea), "m"(eb));
    return CompareOutcome{(sw >> 8) & 0x45u, sw & ALL_FLAGS};
}

FloatOutcome hw_float_sum(uint32_t a, uint32_t b, bool subtract)
{
    uint32_t r;
    uint16_t sw;
    if (subtract)
        __asm__ volatile("fninit\n\tflds %2\n\tflds %3\n\tfsubrp\n\tfstps %0\n\tfnstsw %1"
                         : "=m"(r), "=m"(sw) : "m"(a), "m"(b));
    else
        __asm__ volatile("fninit\n\tflds %2\n\tflds %3\n\tfaddp\n\tfstps %0\n\tfnstsw %1"
                         : "=m"(r), "=m"(sw) : "m"(a), "m"(b));
    return FloatOutcome{r, sw & ALL_FLAGS};
}

Outcome hw_wide_difference(uint32_t a, uint32_t b)
{
    Ext er{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tflds %2\n\tflds %3\n\tfsubrp\n\tfstpt %0\n\tfnstsw %1"
                     : "=m"(er), "=m"(sw) : "m"(a), "m"(b));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

// The software side, each with its own flags, starting from the given sticky ones.
template <typename F>
Outcome soft(F f, unsigned sticky = 0)
{
    sx_flags = sticky;
    SoftX87 v = f();
    return Outcome{v, sx_flags};
}

bool same(SoftX87 a, SoftX87 b) { return a.sign_exponent == b.sign_exponent && a.significand == b.significand; }

// ---- The hard cases, by hand -------------------------------------------------------

struct BinaryCase {
    const char* name;
    SoftX87 a;
    SoftX87 b;
};

constexpr uint64_t J = 0x8000000000000000u;
constexpr uint64_t ONES = 0xFFFFFFFFFFFFFFFFu;

const BinaryCase kBinaryCases[] = {
    {"one_plus_two", X(0x3FFF, J), X(0x4000, J)},
    {"tie_to_even_down", X(0x3FFF, J), X(0x3FBF, J)},                  // 1 + 2^-64: halfway, stays 1
    {"tie_to_even_up", X(0x3FFF, J | 1), X(0x3FBF, J)},                // odd: rounds up
    {"just_above_half", X(0x3FFF, J), X(0x3FBF, J | 1)},
    {"carry_out", X(0x3FFF, ONES), X(0x3FFF, ONES)},
    {"carry_out_rounding", X(0x3FFF, ONES), X(0x3FC0, J)},             // all ones + half ulp
    {"carry_to_overflow", X(0x7FFE, ONES), X(0x7FBE, J)},
    {"max_plus_max", X(0x7FFE, ONES), X(0x7FFE, ONES)},
    {"max_minus_max", X(0x7FFE, ONES), X(0xFFFE, ONES)},
    {"cancel_to_zero", X(0x3FFF, 0xC000000000000000u), X(0xBFFF, 0xC000000000000000u)},
    {"cancel_to_denormal", X(0x0001, J | 5), X(0x8001, J)},
    {"borrow_across_words", X(0x4000, J), X(0xBFFF, ONES)},
    {"far_apart", X(0x3FFF, J), X(0x3F00, J | 3)},
    {"far_apart_minus", X(0x3FFF, J), X(0xBF00, J | 3)},
    {"shift_64", X(0x3FFF, J), X(0xBFBF, ONES)},
    {"shift_65", X(0x3FFF, J), X(0xBFBE, ONES)},
    {"min_normal_times_half", X(0x0001, J), X(0x3FFE, J)},
    {"tiny_rounding_to_min_normal", X(0x0001, ONES), X(0x3FFE, J)},
    {"tiny_after_rounding_only", X(0x0001, ONES), X(0x3FFE, ONES)},
    {"rounds_to_min_normal_not_tiny", X(0x0001, J | 1), X(0x3FFE, ONES - 1)},  // 2^-16382 (1 - 2^-126)
    {"quotient_rounds_to_min_normal", X(0x0001, J), X(0x3FFF, J | 1)},
    {"deep_underflow", X(0x0001, J), X(0x0001, J)},
    {"product_overflow", X(0x7FFE, J), X(0x4000, J)},
    {"product_overflow_by_rounding", X(0x7FFE, ONES), X(0x3FFF, J | 1)},
    {"quotient_overflow", X(0x7FFE, J), X(0x3FFE, J)},
    {"quotient_underflow", X(0x0001, J), X(0x4000, J)},
    {"quotient_tie", X(0x3FFF, J | 1), X(0x4000, J)},
    {"one_third", X(0x3FFF, J), X(0x4000, 0xC000000000000000u)},
    {"divisor_all_ones", X(0x3FFF, J), X(0x3FFF, ONES)},
    {"zero_plus_zero", X(0x0000, 0), X(0x0000, 0)},
    {"negzero_plus_negzero", X(0x8000, 0), X(0x8000, 0)},
    {"zero_plus_negzero", X(0x0000, 0), X(0x8000, 0)},
    {"negzero_plus_zero", X(0x8000, 0), X(0x0000, 0)},
    {"zero_by_zero", X(0x0000, 0), X(0x8000, 0)},
    {"one_by_zero", X(0x3FFF, J), X(0x8000, 0)},
    {"inf_and_inf", X(0x7FFF, J), X(0x7FFF, J)},
    {"inf_and_neginf", X(0x7FFF, J), X(0xFFFF, J)},
    {"inf_and_zero", X(0x7FFF, J), X(0x0000, 0)},
    {"inf_and_one", X(0xFFFF, J), X(0x3FFF, J)},
    {"one_and_inf", X(0x3FFF, J), X(0x7FFF, J)},
    {"denormal_and_one", X(0x0000, 1), X(0x3FFF, J)},
    {"denormal_and_denormal", X(0x0000, 0x7FFFFFFFFFFFFFFFu), X(0x0000, 1)},
    {"denormal_and_zero", X(0x0000, 12345), X(0x8000, 0)},
    {"zero_and_denormal", X(0x8000, 0), X(0x0000, 12345)},
    {"denormal_by_zero", X(0x0000, 1), X(0x0000, 0)},
    {"denormal_and_inf", X(0x8000, 1), X(0x7FFF, J)},
    {"inf_and_denormal", X(0x7FFF, J), X(0x8000, 1)},
    {"denormal_and_big", X(0x0000, 0x4000000000000000u), X(0x7FFE, J)},
    {"pseudo_denormal_and_one", X(0x0000, J | 1), X(0x3FFF, J)},
    {"pseudo_denormal_and_zero", X(0x8000, J | 1), X(0x0000, 0)},
    {"pseudo_denormal_and_min_normal", X(0x0000, J), X(0x8001, J)},
    {"qnan_and_one", X(0x7FFF, 0xC000000000000005u), X(0x3FFF, J)},
    {"one_and_qnan", X(0x3FFF, J), X(0xFFFF, 0xC000000000000005u)},
    {"snan_and_one", X(0x7FFF, 0x8000000000000005u), X(0x3FFF, J)},
    {"two_qnans", X(0x7FFF, 0xC000000000000005u), X(0xFFFF, 0xC000000000000009u)},
    {"two_qnans_reversed", X(0xFFFF, 0xC000000000000009u), X(0x7FFF, 0xC000000000000005u)},
    {"two_equal_qnans", X(0xFFFF, 0xC000000000000005u), X(0x7FFF, 0xC000000000000005u)},
    {"two_snans", X(0x7FFF, 0x8000000000000003u), X(0xFFFF, 0x8000000000000007u)},
    {"snan_larger_than_qnan", X(0x7FFF, 0xBFFFFFFFFFFFFFFFu), X(0xFFFF, 0xC000000000000001u)},
    {"qnan_and_larger_snan", X(0x7FFF, 0xC000000000000001u), X(0xFFFF, 0xBFFFFFFFFFFFFFFFu)},
    {"qnan_and_denormal", X(0x7FFF, 0xC000000000000000u), X(0x0000, 1)},
    {"snan_and_denormal", X(0x0000, 1), X(0x7FFF, 0x8000000000000001u)},
    {"nan_and_inf", X(0xFFFF, J), X(0x7FFF, 0xC000000000000100u)},
    {"unnormal_and_one", X(0x3FFF, 0x4000000000000000u), X(0x3FFF, J)},
    {"unnormal_and_qnan", X(0x3FFF, 0x4000000000000000u), X(0x7FFF, 0xC000000000000001u)},
    {"pseudo_zero_and_one", X(0x1234, 0), X(0x3FFF, J)},
    {"pseudo_infinity_and_one", X(0x7FFF, 0), X(0x3FFF, J)},
    {"pseudo_nan_and_one", X(0x7FFF, 0x4000000000000001u), X(0x3FFF, J)},
    {"one_and_unnormal", X(0x3FFF, J), X(0x0001, 0x7000000000000000u)},
};

class BinaryHard : public testing::TestWithParam<BinaryCase> {};

void expect_same(const char* op, SoftX87 a, SoftX87 b, Outcome got, Outcome want)
{
    EXPECT_TRUE(same(got.value, want.value) && got.flags == want.flags)
        << op << " " << hex(a) << ", " << hex(b) << ": soft " << hex(got.value) << " flags " << got.flags << ", x87 "
        << hex(want.value) << " flags " << want.flags;
}

TEST_P(BinaryHard, AllFourOperationsMatchTheX87)
{
    const BinaryCase& c = GetParam();
    SoftX87 a = c.a, b = c.b;
    expect_same("+", a, b, soft([&] { return a + b; }), hw_add(a, b));
    expect_same("-", a, b, soft([&] { return a - b; }), hw_subtract(a, b));
    expect_same("*", a, b, soft([&] { return a * b; }), hw_multiply(a, b));
    expect_same("/", a, b, soft([&] { return a / b; }), hw_divide(a, b));
    // Both orders: the rules for NaN pairs and denormals are not symmetric in form.
    expect_same("+", b, a, soft([&] { return b + a; }), hw_add(b, a));
    expect_same("-", b, a, soft([&] { return b - a; }), hw_subtract(b, a));
    expect_same("/", b, a, soft([&] { return b / a; }), hw_divide(b, a));
}

TEST_P(BinaryHard, ComparisonsMatchTheX87)
{
    const BinaryCase& c = GetParam();
    for (bool quiet : {false, true}) {
        CompareOutcome want = hw_compare(c.a, c.b, quiet);
        sx_flags = 0;
        bool lt = c.a < c.b;
        unsigned lt_flags = sx_flags;
        sx_flags = 0;
        bool eq = c.a == c.b;
        unsigned eq_flags = sx_flags;
        bool unordered = want.codes == 0x45;
        if (quiet) {
            EXPECT_EQ(eq, want.codes == 0x40) << c.name;
            EXPECT_EQ(eq_flags, want.flags) << c.name;
        } else {
            EXPECT_EQ(lt, !unordered && want.codes == 0x01) << c.name;
            EXPECT_EQ(lt_flags, want.flags) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, BinaryHard, testing::ValuesIn(kBinaryCases),
                         [](const testing::TestParamInfo<BinaryCase>& i) { return std::string(i.param.name); });

// One-operand cases: square roots and the stores to float and double.
struct UnaryCase {
    const char* name;
    SoftX87 a;
};

const UnaryCase kUnaryCases[] = {
    {"one", X(0x3FFF, J)},
    {"two", X(0x4000, J)},
    {"four", X(0x4001, J)},
    {"all_ones", X(0x3FFF, ONES)},
    {"all_ones_odd_exponent", X(0x4000, ONES)},
    {"square_of_2_32_minus_1", X(0x403F, 0xFFFFFFFE00000001u)},
    {"just_above_a_square", X(0x403F, 0xFFFFFFFE00000002u)},
    {"just_below_a_square", X(0x403F, 0xFFFFFFFE00000000u)},
    {"zero", X(0x0000, 0)},
    {"negative_zero", X(0x8000, 0)},
    {"negative", X(0xBFFF, J)},
    {"negative_denormal", X(0x8000, 1)},
    {"infinity", X(0x7FFF, J)},
    {"negative_infinity", X(0xFFFF, J)},
    {"qnan", X(0xFFFF, 0xC000030000000000u)},
    {"snan", X(0x7FFF, 0x8000000000000700u)},
    {"snan_with_payload", X(0x7FFF, 0xA5A5A5A5A5A5A5A5u)},
    {"denormal_smallest", X(0x0000, 1)},
    {"denormal_largest", X(0x0000, 0x7FFFFFFFFFFFFFFFu)},
    {"pseudo_denormal", X(0x0000, J)},
    {"min_normal", X(0x0001, J)},
    {"max_finite", X(0x7FFE, ONES)},
    {"unnormal", X(0x3FFF, 0x4000000000000000u)},
    {"pseudo_zero", X(0x3FFF, 0)},
    {"pseudo_infinity", X(0x7FFF, 0)},
    {"pseudo_nan", X(0x7FFF, 0x4000000000000001u)},
    // The float thresholds: FLT_MAX and halfway above it; the smallest normal and the
    // value just below that rounds up to it; subnormal ties; the smallest subnormal.
    {"float_max", X(0x407E, 0xFFFFFF0000000000u)},
    {"float_max_plus_half_ulp", X(0x407E, 0xFFFFFF8000000000u)},
    {"float_max_plus_less_than_half", X(0x407E, 0xFFFFFF7FFFFFFFFFu)},
    {"float_two_to_128", X(0x407F, J)},
    {"float_min_normal", X(0x3F81, J)},
    {"below_float_min_normal_rounds_up", X(0x3F80, 0xFFFFFF8000000000u)},
    {"below_float_min_normal_stays", X(0x3F80, 0xFFFFFF7FFFFFFFFFu)},
    {"float_subnormal_tie_even", X(0x3F7F, 0x8000020000000000u)},
    {"float_subnormal_tie_odd", X(0x3F7F, 0x8000060000000000u)},
    {"float_smallest_subnormal", X(0x3F6A, J)},
    {"half_float_smallest_subnormal", X(0x3F69, J)},
    {"just_above_half_smallest", X(0x3F69, J | 1)},
    {"far_below_float", X(0x3000, J)},
    {"float_exact_subnormal", X(0x3F70, J)},
    {"double_max_plus_half_ulp", X(0x43FE, 0xFFFFFFFFFFFFFC00u)},
    {"double_max", X(0x43FE, 0xFFFFFFFFFFFFF800u)},
    {"below_double_min_normal_rounds_up", X(0x3C00, 0xFFFFFFFFFFFFFC00u)},
    {"double_smallest_subnormal", X(0x3BCD, J)},
    {"half_double_smallest_subnormal", X(0x3BCC, J)},
    {"double_tie_even", X(0x3FFF, 0x8000000000000400u)},
    {"double_tie_odd", X(0x3FFF, 0x8000000000000C00u)},
};

class UnaryHard : public testing::TestWithParam<UnaryCase> {};

void expect_float(SoftX87 a, FloatOutcome want)
{
    sx_flags = 0;
    uint32_t got = float_bits(sx_to_float(a));
    EXPECT_TRUE(got == want.bits && sx_flags == want.flags)
        << "to float " << hex(a) << ": soft " << std::hex << got << " flags " << sx_flags << ", x87 " << want.bits
        << " flags " << want.flags;
}

void expect_double(SoftX87 a, DoubleOutcome want)
{
    sx_flags = 0;
    uint64_t got = double_bits(sx_to_double(a));
    EXPECT_TRUE(got == want.bits && sx_flags == want.flags)
        << "to double " << hex(a) << ": soft " << std::hex << got << " flags " << sx_flags << ", x87 " << want.bits
        << " flags " << want.flags;
}

TEST_P(UnaryHard, SquareRootAndStoresMatchTheX87)
{
    SoftX87 a = GetParam().a;
    expect_same("sqrt", a, a, soft([&] { return sx_sqrt(a); }), hw_sqrt(a));
    expect_float(a, hw_to_float(a));
    expect_double(a, hw_to_double(a));
    expect_float(-a, hw_to_float(-a));
    expect_double(-a, hw_to_double(-a));
}

INSTANTIATE_TEST_SUITE_P(Softx87, UnaryHard, testing::ValuesIn(kUnaryCases),
                         [](const testing::TestParamInfo<UnaryCase>& i) { return std::string(i.param.name); });

// ---- The random sweep ---------------------------------------------------------------

// Values skewed towards where things go wrong: exponents at the format's, double's and
// float's thresholds, significands with long runs of zeros or ones, the special
// encodings now and then.
struct Generator {
    std::mt19937_64 rng{20240607};

    uint64_t bits() { return rng(); }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng() % n); }

    uint64_t significand()
    {
        uint64_t r = bits();
        switch (below(8)) {
        case 0: return J | r;
        case 1: return J | (r >> below(64));                         // long run of zeros
        case 2: return ONES << below(64) | (r >> (60 + below(4)));   // long run of ones
        case 3: return J;
        case 4: return ONES;
        case 5: return J | (r << below(64));                         // zeros at the bottom
        case 6: return ONES - (r >> below(64));                      // ones at the top
        default: return J | (uint64_t{1} << below(63)) | (r & 0xFF);
        }
    }

    int32_t exponent()
    {
        static const int32_t centres[] = {0x3FFF, 0x0001, 0x7FFE, 0x3F81, 0x407E, 0x3C01, 0x43FE, 0x3F6A, 0x3BCD};
        if (below(6) == 0) return 1 + static_cast<int32_t>(below(0x7FFE));
        int32_t e = centres[below(9)] + static_cast<int32_t>(below(81)) - 40;
        return e < 1 ? 1 : (e > 0x7FFE ? 0x7FFE : e);
    }

    SoftX87 value()
    {
        uint16_t sign = static_cast<uint16_t>(below(2) << 15);
        uint32_t kind = below(64);
        if (kind == 0) return X(sign, 0);
        if (kind == 1) return X(sign | 0x7FFF, J);
        if (kind == 2) return X(sign | 0x7FFF, J | QUIET | (bits() >> 2));
        if (kind == 3) return X(sign | 0x7FFF, J | (bits() >> 2) | 1);
        if (kind < 8) return X(sign, significand() >> below(64));              // denormal
        if (kind == 8) return X(sign, J | (bits() >> 1));                      // pseudo-denormal
        if (kind == 9) return X(sign | static_cast<uint16_t>(exponent()), bits() >> 1);  // unnormal
        return X(sign | static_cast<uint16_t>(exponent()), significand());
    }

    // b related to a: near exponents, near significands, exact negatives.
    SoftX87 partner(SoftX87 a)
    {
        switch (below(6)) {
        case 0:
        case 1: return value();
        case 2: {
            int32_t e = (a.sign_exponent & 0x7FFF) + static_cast<int32_t>(below(7)) - 3;
            static const int32_t far[] = {0, 1, 62, 63, 64, 65, 66, 127, 128, 129};
            if (below(2)) e = (a.sign_exponent & 0x7FFF) - far[below(10)];
            if (e < 1 || e > 0x7FFE) return value();
            return X(static_cast<uint16_t>((a.sign_exponent & 0x8000) ^ (below(2) << 15)) | static_cast<uint16_t>(e),
                     significand());
        }
        case 3: return X(a.sign_exponent ^ 0x8000, a.significand ^ (bits() >> (40 + below(24))));
        case 4: return X(static_cast<uint16_t>(a.sign_exponent ^ (below(2) << 15)), a.significand + below(5) - 2);
        default: {
            // An exponent that puts a * b or a / b next to 1, the underflow threshold or
            // the overflow threshold, with a significand near 1 or near 2.
            int32_t ea = a.sign_exponent & 0x7FFF;
            static const int32_t product_targets[] = {0x3FFF, 1, 0x7FFE};
            int32_t t = product_targets[below(3)];
            int32_t eb = below(2) ? t + 0x3FFF - ea : ea - t + 0x3FFF;  // for a * b, for a / b
            eb += static_cast<int32_t>(below(3)) - 1;
            if (eb < 1 || eb > 0x7FFE) return value();
            uint64_t m = below(2) ? ONES - (bits() >> (32 + below(32))) : J + (bits() >> (32 + below(32)));
            return X(static_cast<uint16_t>(below(2) << 15) | static_cast<uint16_t>(eb), m);
        }
        }
    }

    static constexpr uint64_t QUIET = 0x4000000000000000u;
};

long sweep_count()
{
    const char* s = std::getenv("SOFTX87_SWEEP");
    long n = s ? std::atol(s) : 0;
    return n > 0 ? n : 200000;
}

struct SweepOp {
    const char* name;
    Outcome (*software)(SoftX87, SoftX87, unsigned sticky);
    Outcome (*hardware)(SoftX87, SoftX87);
};

const SweepOp kSweepOps[] = {
    {"add", [](SoftX87 a, SoftX87 b, unsigned f) { return soft([&] { return a + b; }, f); }, hw_add},
    {"subtract", [](SoftX87 a, SoftX87 b, unsigned f) { return soft([&] { return a - b; }, f); }, hw_subtract},
    {"multiply", [](SoftX87 a, SoftX87 b, unsigned f) { return soft([&] { return a * b; }, f); }, hw_multiply},
    {"divide", [](SoftX87 a, SoftX87 b, unsigned f) { return soft([&] { return a / b; }, f); }, hw_divide},
};

class BinarySweep : public testing::TestWithParam<SweepOp> {};

TEST_P(BinarySweep, MatchesTheX87)
{
    const SweepOp& op = GetParam();
    Generator g;
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value(), b = g.partner(a);
        if (g.below(2)) std::swap(a, b);
        // Every other operation finds inexact already set, as in a long run, where the
        // hot paths skip it: every other flag must still come.
        unsigned sticky = (i & 1) ? SX_INEXACT : 0;
        Outcome got = op.software(a, b, sticky), want = op.hardware(a, b);
        want.flags |= sticky;
        if (!same(got.value, want.value) || got.flags != want.flags) {
            ++failures;
            ADD_FAILURE() << op.name << " " << hex(a) << ", " << hex(b) << ": soft " << hex(got.value) << " flags "
                          << got.flags << ", x87 " << hex(want.value) << " flags " << want.flags;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, BinarySweep, testing::ValuesIn(kSweepOps),
                         [](const testing::TestParamInfo<SweepOp>& i) { return std::string(i.param.name); });

TEST(Softx87Sweep, SquareRootMatchesTheX87)
{
    Generator g;
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value();
        if (g.below(2)) {
            // Near a square: the top of s^2 for a random s, nudged by a unit or two.
            uint64_t s = g.bits() | J;
            if (g.below(2)) s &= ~uint64_t{0} << 32;
            sx_detail::U128 sq = sx_detail::mul_64x64(s, s);
            uint64_t top = (g.below(2) ? sq.hi : (sq.hi << 1) | (sq.lo >> 63)) + g.below(5) - 2;
            if (!(top & J)) top = J | (top >> 1);
            a = X(static_cast<uint16_t>(g.exponent()), top);
        }
        Outcome got = soft([&] { return sx_sqrt(a); }), want = hw_sqrt(a);
        if (!same(got.value, want.value) || got.flags != want.flags) {
            ++failures;
            ADD_FAILURE() << "sqrt " << hex(a) << ": soft " << hex(got.value) << " flags " << got.flags << ", x87 "
                          << hex(want.value) << " flags " << want.flags;
        }
    }
}

TEST(Softx87Sweep, StoresToFloatAndDoubleMatchTheX87)
{
    Generator g;
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value();
        unsigned sticky = (i & 1) ? SX_INEXACT : 0;  // as in the binary sweep
        FloatOutcome wf = hw_to_float(a);
        wf.flags |= sticky;
        sx_flags = sticky;
        uint32_t gf = float_bits(sx_to_float(a));
        unsigned ff = sx_flags;
        DoubleOutcome wd = hw_to_double(a);
        wd.flags |= sticky;
        sx_flags = sticky;
        uint64_t gd = double_bits(sx_to_double(a));
        unsigned fd = sx_flags;
        if (gf != wf.bits || ff != wf.flags || gd != wd.bits || fd != wd.flags) {
            ++failures;
            ADD_FAILURE() << "store " << hex(a) << ": float soft " << std::hex << gf << "/" << ff << " x87 " << wf.bits
                          << "/" << wf.flags << "; double soft " << gd << "/" << fd << " x87 " << wd.bits << "/"
                          << wd.flags;
        }
    }
}

TEST(Softx87Sweep, ComparisonsMatchTheX87)
{
    Generator g;
    long n = sweep_count() / 4, failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value(), b = g.partner(a);
        if (g.below(4) == 0) b = a;
        if (g.below(8) == 0) b = X(a.sign_exponent ^ 0x8000, a.significand);
        CompareOutcome fcom = hw_compare(a, b, false), fucom = hw_compare(a, b, true);
        bool unordered = fcom.codes == 0x45;
        struct Check {
            const char* name;
            bool got;
            unsigned got_flags;
            bool want;
            unsigned want_flags;
        };
        bool r;
        unsigned f[6];
        bool res[6];
        sx_flags = 0; r = a < b; f[0] = sx_flags; res[0] = r;
        sx_flags = 0; r = a <= b; f[1] = sx_flags; res[1] = r;
        sx_flags = 0; r = a > b; f[2] = sx_flags; res[2] = r;
        sx_flags = 0; r = a >= b; f[3] = sx_flags; res[3] = r;
        sx_flags = 0; r = a == b; f[4] = sx_flags; res[4] = r;
        sx_flags = 0; r = a != b; f[5] = sx_flags; res[5] = r;
        const Check checks[] = {
            {"<", res[0], f[0], !unordered && fcom.codes == 0x01, fcom.flags},
            {"<=", res[1], f[1], !unordered && fcom.codes != 0x00, fcom.flags},
            {">", res[2], f[2], !unordered && fcom.codes == 0x00, fcom.flags},
            {">=", res[3], f[3], !unordered && fcom.codes != 0x01, fcom.flags},
            {"==", res[4], f[4], fucom.codes == 0x40, fucom.flags},
            {"!=", res[5], f[5], fucom.codes != 0x40, fucom.flags},
        };
        for (const Check& c : checks) {
            if (c.got != c.want || c.got_flags != c.want_flags) {
                ++failures;
                ADD_FAILURE() << hex(a) << " " << c.name << " " << hex(b) << ": soft " << c.got << "/" << c.got_flags
                              << ", x87 " << c.want << "/" << c.want_flags;
            }
        }
    }
}

// Loads: every float and double class, against fld.
TEST(Softx87Sweep, LoadsMatchTheX87)
{
    Generator g;
    long n = sweep_count() / 4;
    for (long i = 0; i < n; ++i) {
        uint32_t fb = static_cast<uint32_t>(g.bits());
        uint64_t db = g.bits();
        switch (g.below(4)) {
        case 0: fb &= 0x807FFFFFu; db &= 0x800FFFFFFFFFFFFFu; break;  // zeros and subnormals
        case 1: fb |= 0x7F800000u; db |= 0x7FF0000000000000u; break;  // infinities and NaNs
        case 2: fb = (fb & 0x80000000u) | 0x7F800000u; db = (db & 0x8000000000000000u) | 0x7FF0000000000000u; break;
        default: break;
        }
        Outcome wf = hw_from_float(fb), gf = soft([&] { return sx_from_float(bits_float(fb)); });
        ASSERT_TRUE(same(gf.value, wf.value) && gf.flags == wf.flags) << "from float " << std::hex << fb;
        Outcome wd = hw_from_double(db), gd = soft([&] { return sx_from_double(bits_double(db)); });
        ASSERT_TRUE(same(gd.value, wd.value) && gd.flags == wd.flags) << "from double " << std::hex << db;
        int64_t i64 = static_cast<int64_t>(g.bits() >> g.below(64));
        if (g.below(2)) i64 = -i64;
        Outcome wi = hw_from_int64(i64), gi = soft([&] { return sx_from_int64(i64); });
        ASSERT_TRUE(same(gi.value, wi.value) && gi.flags == wi.flags) << "from int64 " << i64;
        int16_t i16 = static_cast<int16_t>(g.bits());
        Outcome wh = hw_from_int16(i16), gh = soft([&] { return sx_from_int16(i16); });
        ASSERT_TRUE(same(gh.value, wh.value) && gh.flags == wh.flags) << "from int16 " << i16;
    }
    Outcome w = hw_from_int64(INT64_MIN), s = soft([] { return sx_from_int64(INT64_MIN); });
    EXPECT_TRUE(same(s.value, w.value) && s.flags == w.flags);
}

// The shortcuts against the x87 doing the long form: loads, the operation, the store.
uint32_t shortcut_operand(Generator& g)
{
    uint32_t b = static_cast<uint32_t>(g.bits());
    switch (g.below(8)) {
    case 0: return b & 0x807FFFFFu;                                           // zero or subnormal
    case 1: return (b & 0x807FFFFFu) | 0x7F800000u;                           // infinity or NaN
    case 2: return (b & 0x807FFFFFu) | ((250u + g.below(5)) << 23);           // at the top
    case 3: return (b & 0x807FFFFFu) | ((1u + g.below(40)) << 23);            // at the bottom
    default: return (b & 0x807FFFFFu) | ((1u + g.below(254)) << 23);
    }
}

TEST(Softx87Sweep, ShortcutsMatchTheX87)
{
    Generator g;
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        uint32_t a = shortcut_operand(g), b = shortcut_operand(g);
        if (g.below(4) == 0) {  // near the other: cancellation and small gaps
            b = (a & 0x7F800000u) + ((g.below(61) - 30u) << 23);
            b = (b & 0x7F800000u) | (static_cast<uint32_t>(g.bits()) & 0x807FFFFFu);
            if (g.below(2)) b = a ^ (g.below(2) << 31) ^ g.below(4);
        }
        unsigned sticky = (i & 1) ? SX_INEXACT : 0;  // as in the binary sweep
        FloatOutcome ws = hw_float_sum(a, b, false), wd = hw_float_sum(a, b, true);
        Outcome ww = hw_wide_difference(a, b);
        ws.flags |= sticky;
        wd.flags |= sticky;
        ww.flags |= sticky;
        sx_flags = sticky;
        uint32_t s = float_bits(sx_float_sum(bits_float(a), bits_float(b)));
        unsigned fs = sx_flags;
        sx_flags = sticky;
        uint32_t d = float_bits(sx_float_difference(bits_float(a), bits_float(b)));
        unsigned fd = sx_flags;
        Outcome w = soft([&] { return sx_wide_difference(bits_float(a), bits_float(b)); }, sticky);
        if (s != ws.bits || fs != ws.flags || d != wd.bits || fd != wd.flags || !same(w.value, ww.value) ||
            w.flags != ww.flags) {
            ++failures;
            ADD_FAILURE() << std::hex << a << " and " << b << ": sum " << s << "/" << fs << " x87 " << ws.bits << "/"
                          << ws.flags << "; difference " << d << "/" << fd << " x87 " << wd.bits << "/" << wd.flags
                          << "; wide " << hex(w.value) << "/" << w.flags << " x87 " << hex(ww.value) << "/"
                          << ww.flags;
        }
    }
}

// ---- Two products summed --------------------------------------------------------------

// a*b + c*d or a*b - c*d as the x87 runs the expression: two products, then their sum,
// flags gathered over all three.
Outcome hw_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, bool subtract)
{
    Ext ea = to_ext(a), eb = to_ext(b), ec = to_ext(c), ed = to_ext(d), er{};
    uint16_t sw;
    if (subtract)
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %3\n\tfmulp\n\tfldt %4\n\tfldt %5\n\tfmulp\n\tfsubrp\n\t"
                         "fstpt %0\n\tfnstsw %1"
                         : "=m"(er), "=m"(sw) : "m"(ea), "m"(eb), "m"(ec), "m"(ed));
    else
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %3\n\tfmulp\n\tfldt %4\n\tfldt %5\n\tfmulp\n\tfaddp\n\t"
                         "fstpt %0\n\tfnstsw %1"
                         : "=m"(er), "=m"(sw) : "m"(ea), "m"(eb), "m"(ec), "m"(ed));
    return Outcome{from_ext(er), sw & ALL_FLAGS};
}

struct ProductsCase {
    const char* name;
    SoftX87 a, b, c, d;
};

const SoftX87 ONE = X(0x3FFF, J);

const ProductsCase kProductsCases[] = {
    {"small_integers", X(0x4000, J), X(0x4000, 0xC000000000000000u), X(0x4001, J), ONE},
    {"inexact_products", X(0x3FFF, ONES), X(0x3FFF, ONES - 2), X(0xBFFE, 0xAAAAAAAAAAAAAAABu), X(0x3FFD, J | 7)},
    {"first_product_rounds_up_to_a_power_of_two", X(0x3FFF, ONES), X(0x3FFF, J | 1), ONE, X(0x3FBF, J)},
    {"second_product_rounds_up_to_a_power_of_two", ONE, X(0x3FBF, J), X(0x3FFF, ONES), X(0x3FFF, J | 1)},
    {"products_cancel_exactly", X(0x3FFF, 0xC000000000000000u), ONE, X(0x3FFF, 0xC000000000000000u), ONE},
    {"products_cancel_to_the_lower_word", X(0x3FFF, J | 1), X(0x3FFF, J | 1), X(0x3FFF, J | 2), ONE},
    {"products_far_apart", ONE, ONE, X(0x3F00, J | 3), X(0x3FFF, J | 5)},
    {"products_64_apart", ONE, ONE, X(0x3FBF, ONES), ONE},
    {"first_product_overflows", X(0x7FFE, J), X(0x4000, J), ONE, ONE},
    {"second_product_overflows", ONE, ONE, X(0x7FFE, J), X(0x4000, J)},
    {"both_products_overflow", X(0x7FFE, J), X(0x4000, J), X(0x7FFE, J), X(0xC000, J)},
    {"product_overflows_by_rounding", X(0x7FFE, ONES), X(0x3FFF, J | 1), ONE, ONE},
    {"product_at_the_top_stays_normal", X(0x7FFE, J), X(0x3FFF, ONES), ONE, ONE},
    {"sum_overflows", X(0x7FFE, ONES), ONE, X(0x7FFE, J), ONE},
    {"sum_overflows_by_rounding", X(0x7FFE, ONES), ONE, X(0x7FBE, J), ONE},
    {"first_product_tiny", X(0x0001, J), X(0x3FFE, J), ONE, X(0x3FFF, J | 9)},
    {"second_product_tiny", ONE, X(0x0002, J), X(0x0001, ONES), X(0x3FFE, ONES)},
    {"product_rounds_to_min_normal", X(0x0001, J | 1), X(0x3FFE, ONES - 1), ONE, X(0x0001, J)},
    {"product_deep_underflow", X(0x0001, J), X(0x0001, J), ONE, ONE},
    {"sum_tiny", X(0x0002, J | 1), X(0x3FFF, J), X(0x0002, J), X(0x3FFF, J)},
    {"sum_to_min_normal", X(0x0002, J), X(0x3FFE, J), X(0x0001, J), X(0x3FFE, J)},
    {"zero_operand", X(0x0000, 0), ONE, X(0x3FFF, J | 3), X(0x3FFF, J | 5)},
    {"two_zero_products", X(0x8000, 0), ONE, X(0x0000, 0), ONE},
    {"negative_zero_products", X(0x8000, 0), ONE, X(0x8000, 0), ONE},
    {"denormal_operand", X(0x0000, 1), X(0x7FFE, J), ONE, ONE},
    {"pseudo_denormal_operand", ONE, ONE, X(0x0000, J | 1), X(0x7FFD, J)},
    {"infinite_products_of_both_signs", X(0x7FFF, J), ONE, X(0x7FFF, J), X(0xBFFF, J)},
    {"infinite_times_zero", X(0x7FFF, J), X(0x0000, 0), ONE, ONE},
    {"overflowed_products_then_infinity", X(0x7FFE, J), X(0x4000, J), X(0xFFFF, J), ONE},
    {"quiet_nan_operand", ONE, ONE, X(0x7FFF, 0xC000000000000005u), ONE},
    {"signalling_nan_operand", X(0xFFFF, 0x8000000000000005u), ONE, ONE, ONE},
    {"two_nan_products", X(0x7FFF, 0xC000000000000005u), ONE, X(0xFFFF, 0xC000000000000009u), ONE},
    {"unnormal_operand", ONE, X(0x3FFF, 0x4000000000000000u), ONE, ONE},
    {"pseudo_infinity_operand", ONE, ONE, ONE, X(0x7FFF, 0)},
};

class ProductsHard : public testing::TestWithParam<ProductsCase> {};

TEST_P(ProductsHard, SumAndDifferenceMatchTheX87)
{
    const ProductsCase& c = GetParam();
    for (unsigned sticky : {0u, SX_INEXACT}) {
        Outcome want_sum = hw_products(c.a, c.b, c.c, c.d, false);
        Outcome want_difference = hw_products(c.a, c.b, c.c, c.d, true);
        want_sum.flags |= sticky;
        want_difference.flags |= sticky;
        Outcome sum = soft([&] { return sx_sum_of_products(c.a, c.b, c.c, c.d); }, sticky);
        Outcome difference = soft([&] { return sx_difference_of_products(c.a, c.b, c.c, c.d); }, sticky);
        EXPECT_TRUE(same(sum.value, want_sum.value) && sum.flags == want_sum.flags)
            << c.name << " sum, sticky " << sticky << ": soft " << hex(sum.value) << " flags " << sum.flags << ", x87 "
            << hex(want_sum.value) << " flags " << want_sum.flags;
        EXPECT_TRUE(same(difference.value, want_difference.value) && difference.flags == want_difference.flags)
            << c.name << " difference, sticky " << sticky << ": soft " << hex(difference.value) << " flags "
            << difference.flags << ", x87 " << hex(want_difference.value) << " flags " << want_difference.flags;
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, ProductsHard, testing::ValuesIn(kProductsCases),
                         [](const testing::TestParamInfo<ProductsCase>& i) { return std::string(i.param.name); });

// Random quadruples: each pair related as in the binary sweep, and the second product
// near the first (so that the sum cancels) every other time.
TEST(Softx87Sweep, ProductsMatchTheX87)
{
    Generator g;
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value(), b = g.partner(a);
        SoftX87 c = g.value(), d = g.partner(c);
        if (g.below(2)) {
            c = g.partner(a);
            d = g.partner(b);
        }
        unsigned sticky = (i & 2) ? SX_INEXACT : 0;
        bool subtract = (i & 1) != 0;
        Outcome want = hw_products(a, b, c, d, subtract);
        want.flags |= sticky;
        Outcome got = soft([&] { return subtract ? sx_difference_of_products(a, b, c, d)
                                                 : sx_sum_of_products(a, b, c, d); },
                           sticky);
        if (!same(got.value, want.value) || got.flags != want.flags) {
            ++failures;
            ADD_FAILURE() << (subtract ? "difference " : "sum ") << hex(a) << " " << hex(b) << " " << hex(c) << " "
                          << hex(d) << ": soft " << hex(got.value) << " flags " << got.flags << ", x87 "
                          << hex(want.value) << " flags " << want.flags;
        }
    }
}

}  // namespace

#endif
