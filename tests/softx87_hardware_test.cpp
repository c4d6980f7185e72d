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
#include "tests/support/kernel_tangents.h"
#include "tests/support/softx87_bits.h"
#include "tests/support/softx87_generator.h"

#if DRAVOLIN_TARGET_HAS_X87

namespace {

using namespace softx87_sweep;

// The low six bits of the status word are the exception flags. The mask drops the stack fault and
// summary bits, the condition codes and the top-of-stack field above them, so what is left can be
// compared with sx_flags directly.
constexpr unsigned ALL_FLAGS = 0x3F;

// The x87 operations, each from a freshly initialised unit (all exceptions masked, 64-bit
// precision, rounding to nearest), in assembly so that no compiler picks SSE or folds.
struct Ext {
    // Ten bytes hold the value: the significand in bytes 0 to 7, then sign and exponent in bytes 8
    // and 9. fldt and fstpt touch those ten alone.
    unsigned char bytes[16];
};

// Lays the two fields out as the x87's 80-bit memory format, relying on the little-endian order of
// the target. 1.0 is X(0x3FFF, J), so bytes 0 to 6 are zero, byte 7 is 0x80 and bytes 8 and 9 are
// 0xFF and 0x3F. Copying bytes keeps unnormals, pseudo-infinities and NaN payloads exactly as the
// table or generator gave them.
Ext to_ext(SoftX87 x)
{
    // Zeroed first, so that the six bytes after the value have a definite content too.
    Ext e{};
    std::memcpy(e.bytes, &x.significand, 8);
    std::memcpy(e.bytes + 8, &x.sign_exponent, 2);
    return e;
}

// The inverse of to_ext. It goes through memcpy and not through a floating-point load, so a NaN's
// payload or an unsupported encoding arrives unchanged.
SoftX87 from_ext(const Ext& e)
{
    SoftX87 x;
    std::memcpy(&x.significand, e.bytes, 8);
    std::memcpy(&x.sign_exponent, e.bytes + 8, 2);
    return x;
}

// The operand as the x87 loads it from memory: SoftX87 in the 10-byte format, the others
// as they are.
Ext hw_operand(SoftX87 a) { return to_ext(a); }
// For a SoftX87 the plain overload above wins over this template, and integers come through here.
// Floats and doubles travel as uint32_t and uint64_t bit patterns: passed as floating-point
// values, a signalling NaN could be quieted before the x87 instruction under test ever saw it.
template <class T>
T hw_operand(T value)
{
    return value;
}

// The stored result with the status word's flags.
Outcome hw_outcome(const Ext& e, unsigned flags) { return Outcome{from_ext(e), flags}; }
// The type of the stored result chooses the overload, and that in turn settles the auto return
// type of the macros below: an fstps into a uint32_t gives a FloatOutcome, an fstpl into a
// uint64_t a DoubleOutcome, an fstpt into an Ext an Outcome.
FloatOutcome hw_outcome(uint32_t bits, unsigned flags) { return FloatOutcome{bits, flags}; }
DoubleOutcome hw_outcome(uint64_t bits, unsigned flags) { return DoubleOutcome{bits, flags}; }

// One operation from a freshly initialised unit: the operands loaded (load), the
// instructions (body, which may be empty: a load and a store alone), the result stored
// (store, into a Stored) and the status word read.
#define HW_UNARY(name, Operand, load, body, Stored, store)                                                  \
    auto name(Operand a)                                                                                   \
    {                                                                                                      \
        auto ea = hw_operand(a);                                                                           \
        Stored er{};                                                                                       \
        uint16_t sw;                                                                                       \
        __asm__ volatile("fninit\n\t" load " %2\n\t" body "\n\t" store " %0\n\tfnstsw %1"                  \
                         : "=m"(er), "=m"(sw)                                                              \
                         : "m"(ea));                                                                       \
        return hw_outcome(er, sw & ALL_FLAGS);                                                             \
    }

// As HW_UNARY with two operands. a is loaded first and b second, so b is in st(0) and a in st(1)
// when the body runs; the body must pop one of them and leave the result on top for the store. The
// status word is read last because the flags gather over both loads, the operation and the store:
// an fstps can itself raise overflow, underflow or inexact, and an flds of a subnormal raises the
// denormal flag.
#define HW_BINARY(name, Operand, load, body, Stored, store)                                                 \
    auto name(Operand a, Operand b)                                                                        \
    {                                                                                                      \
        auto ea = hw_operand(a);                                                                           \
        auto eb = hw_operand(b);                                                                           \
        Stored er{};                                                                                       \
        uint16_t sw;                                                                                       \
        __asm__ volatile("fninit\n\t" load " %2\n\t" load " %3\n\t" body "\n\t" store " %0\n\tfnstsw %1"   \
                         : "=m"(er), "=m"(sw)                                                              \
                         : "m"(ea), "m"(eb));                                                              \
        return hw_outcome(er, sw & ALL_FLAGS);                                                             \
    }

// AT&T's reversed forms pop st(1) op st(0), that is a op b.
HW_BINARY(hw_add, SoftX87, "fldt", "faddp", Ext, "fstpt")
HW_BINARY(hw_subtract, SoftX87, "fldt", "fsubrp", Ext, "fstpt")
HW_BINARY(hw_multiply, SoftX87, "fldt", "fmulp", Ext, "fstpt")
HW_BINARY(hw_divide, SoftX87, "fldt", "fdivrp", Ext, "fstpt")
HW_UNARY(hw_sqrt, SoftX87, "fldt", "fsqrt", Ext, "fstpt")

// Stores, loads, and the long forms of the float shortcuts: two loads, the operation,
// the store.
HW_UNARY(hw_to_float, SoftX87, "fldt", "", uint32_t, "fstps")
HW_UNARY(hw_to_double, SoftX87, "fldt", "", uint64_t, "fstpl")
HW_UNARY(hw_from_float, uint32_t, "flds", "", Ext, "fstpt")
HW_UNARY(hw_from_double, uint64_t, "fldl", "", Ext, "fstpt")
HW_UNARY(hw_from_int16, int16_t, "filds", "", Ext, "fstpt")
HW_UNARY(hw_from_int64, int64_t, "fildll", "", Ext, "fstpt")
HW_BINARY(hw_float_add, uint32_t, "flds", "faddp", uint32_t, "fstps")
HW_BINARY(hw_float_subtract, uint32_t, "flds", "fsubrp", uint32_t, "fstps")
HW_BINARY(hw_wide_difference, uint32_t, "flds", "fsubrp", Ext, "fstpt")

// The condition codes of fcom (ordered) or fucom (unordered) of a against b, and the flags.
struct CompareOutcome {
    // The four combinations that occur are 0x00 for a above b, 0x01 for a below b, 0x40 for equal
    // and 0x45, all three bits set, for unordered.
    unsigned codes;  // C3 (0x40), C2 (0x04), C0 (0x01)
    unsigned flags;
};

// b is loaded before a, which puts a in st(0), and the instruction compares st(0) with st(1);
// swapping the loads would turn less into greater. The two forms give the same codes and differ in
// the invalid flag: fcompp raises it for a quiet NaN as well, fucompp does not. Each pops both
// operands, so the stack is empty again afterwards.
CompareOutcome hw_compare(SoftX87 a, SoftX87 b, bool quiet)
{
    Ext ea = to_ext(a), eb = to_ext(b);
    uint16_t sw;
    if (quiet)
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %1\n\tfucompp\n\tfnstsw %0" : "=m"(sw) : "m"(ea), "m"(eb));
    else
        __asm__ volatile("fninit\n\tfldt %2\n\tfldt %1\n\tfcompp\n\tfnstsw %0" : "=m"(sw) : "m"(ea), "m"(eb));
    // C0, C2 and C3 are bits 8, 10 and 14 of the status word, hence 0x01, 0x04 and 0x40 after the
    // shift. The mask leaves out C1 and the top-of-stack field that lie between them. For a = 1
    // and b = 2 only C0 is set and the codes are 0x01.
    return CompareOutcome{(sw >> 8) & 0x45u, sw & ALL_FLAGS};
}

// The software side, each with its own flags, starting from the given sticky ones.
template <typename F>
Outcome soft(F f, unsigned sticky = 0)
{
    // The flags accumulate, so they are given a known start before f runs and are read once it has
    // returned. The starting flags are part of the Outcome: a caller that passes sticky must OR
    // the same bits into what it expects from the x87, which starts each time from clear flags.
    sx_flags = sticky;
    SoftX87 v = f();
    return Outcome{v, sx_flags};
}

// Equality of the encodings, not of the values. The == of SoftX87 would call +0 and -0 equal and a
// NaN unequal to itself, and it could raise flags in the middle of a check.
bool same(SoftX87 a, SoftX87 b) { return a.sign_exponent == b.sign_exponent && a.significand == b.significand; }

// ---- The hard cases, by hand -------------------------------------------------------

struct BinaryCase {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // letters, digits and underscores only.
    const char* name;
    SoftX87 a;
    SoftX87 b;
};

// Each row goes through all four operations and the comparisons, whichever of them its name speaks
// of. The value of X(e, s) is s / 2^63 times 2^(e - 0x3FFF), with the sign in bit 15 of e: 0x3FBF
// is 64 below 0x3FFF and stands for 2^-64. In cancel_to_denormal the significands J + 5 and J at
// exponent 1 leave 5 units of 2^-16445, which has no integer bit and is stored with exponent 0.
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
    {"sticky_in_shift_65_to_127", X(0x3FFF, J), X(0x3FBE, J | 1)},  // 1 - (1 + 2^-63) 2^-65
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

// a and b serve the message alone. Both outcomes already carry their flags when they get here, so
// it makes no difference in which order a call evaluates its software and x87 arguments.
void expect_same(const char* op, SoftX87 a, SoftX87 b, Outcome got, Outcome want)
{
    EXPECT_EQ(want, got) << op << " " << hex(a) << ", " << hex(b) << " (x87, then software)";
}

// Every soft call starts from clear flags, so a flag that comes out was raised by that one
// operation. The x87 side does the same through its fninit.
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

// The pass with quiet false holds < to fcom, the pass with quiet true holds == to fucom. The
// pairing matters for NaN operands: an ordered comparison must raise invalid for a quiet NaN,
// while equality must not.
TEST_P(BinaryHard, ComparisonsMatchTheX87)
{
    const BinaryCase& c = GetParam();
    for (bool quiet : {false, true}) {
        CompareOutcome want = hw_compare(c.a, c.b, quiet);
        // Cleared again before the second comparison too, otherwise the flags of < would show up
        // in eq_flags.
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

// A store to float drops the low 40 bits of the significand, a store to double the low 11, and the
// rows sit around those cuts. float_max_plus_half_ulp has exactly half a unit below the cut: the
// tie goes to even, carries up to 2^128 and overflows to infinity, while one unit less stays at
// FLT_MAX. half_float_smallest_subnormal is 2^-150, a tie that goes to zero; with its last bit set
// it rounds up to 2^-149.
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

// Compares the bits of the float, so that the sign of a zero and the payload of a NaN count. The
// conversion is finished in a statement of its own before sx_flags is read for the outcome.
void expect_float(SoftX87 a, FloatOutcome want)
{
    sx_flags = 0;
    const uint32_t bits = float_bits(sx_to_float(a));
    EXPECT_EQ(want, (FloatOutcome{bits, sx_flags})) << "to float " << hex(a) << " (x87, then software)";
}

void expect_double(SoftX87 a, DoubleOutcome want)
{
    sx_flags = 0;
    const uint64_t bits = double_bits(sx_to_double(a));
    EXPECT_EQ(want, (DoubleOutcome{bits, sx_flags})) << "to double " << hex(a) << " (x87, then software)";
}

// Square root has one operand; a is passed twice only because expect_same prints two.
TEST_P(UnaryHard, SquareRootAndStoresMatchTheX87)
{
    SoftX87 a = GetParam().a;
    expect_same("sqrt", a, a, soft([&] { return sx_sqrt(a); }), hw_sqrt(a));
    expect_float(a, hw_to_float(a));
    expect_double(a, hw_to_double(a));
    // The same magnitude with the other sign, which must round the same way. The negation is
    // evaluated before expect_float starts, and that clears the flags first, so nothing the
    // negation may raise is counted against the store.
    expect_float(-a, hw_to_float(-a));
    expect_double(-a, hw_to_double(-a));
}

INSTANTIATE_TEST_SUITE_P(Softx87, UnaryHard, testing::ValuesIn(kUnaryCases),
                         [](const testing::TestParamInfo<UnaryCase>& i) { return std::string(i.param.name); });

// ---- The partial tangent against FPTAN ------------------------------------------------

// FPTAN: tan(theta) and then 1 pushed, for |theta| < 2^63; the tangent within one ulp,
// by Intel's and AMD's manuals, not always correctly rounded.
struct TangentOutcome {
    SoftX87 ty;
    SoftX87 tx;
    unsigned flags;
};

// FPTAN replaces theta by its tangent and pushes 1 on top, so the first store takes the 1 into etx
// and the second the tangent into ety. Outside the range of the instruction it sets C2, leaves
// theta in place and pushes nothing, which would leave the second store without a value. C2 is not
// reported, so the caller has to keep theta in range.
TangentOutcome hw_partial_tangent(SoftX87 theta)
{
    Ext et = to_ext(theta), ety{}, etx{};
    uint16_t sw;
    __asm__ volatile("fninit\n\tfldt %3\n\tfptan\n\tfstpt %1\n\tfstpt %0\n\tfnstsw %2"
                     : "=m"(ety), "=m"(etx), "=m"(sw)
                     : "m"(et));
    return TangentOutcome{from_ext(ety), from_ext(etx), sw & ALL_FLAGS};
}

// a and b of the same sign, finite and normal, at most one ulp (of the smaller) apart.
bool within_one_ulp(SoftX87 a, SoftX87 b)
{
    // The exclusive or has bit 15 set exactly when the signs differ.
    if ((a.sign_exponent ^ b.sign_exponent) & 0x8000) return false;
    if (a.sign_exponent == b.sign_exponent) {
        // The significands are unsigned, so the smaller is taken from the larger; the other way
        // round the difference would wrap to a huge number.
        return (a.significand > b.significand ? a.significand - b.significand : b.significand - a.significand) <= 1;
    }
    // From here a is the one with the smaller exponent, and only one pair of neighbours is left:
    // the largest significand of one binade and the smallest of the next. X(0x3FFE, ONES) is 1 -
    // 2^-64 and X(0x3FFF, J) is 1, one ulp of the smaller apart, although their significands
    // differ by almost 2^63.
    if ((a.sign_exponent & 0x7FFF) > (b.sign_exponent & 0x7FFF)) std::swap(a, b);
    return (b.sign_exponent & 0x7FFF) == (a.sign_exponent & 0x7FFF) + 1 && a.significand == ONES &&
           b.significand == J;
}

class KernelTangentFptan : public testing::TestWithParam<KernelTangentCase> {};

// The twelve angles of the kernel, pi rounded to the format over n, as the kernel forms
// them. Within one ulp of the correctly rounded tangent is all FPTAN promises; the
// table's fptan_ulps says what it gave on the processor the table was checked on, and a
// processor that gives something else is named in the test's output.
TEST_P(KernelTangentFptan, IsWithinOneUlpOfTheTableAndTheSoftwareTangentIsTheTable)
{
    const KernelTangentCase& c = GetParam();
    // The division is inexact in general and leaves its own flags behind. They are cleared further
    // down, just before the software tangent runs.
    const SoftX87 theta = sx_pi() / sx_from_int16(static_cast<int16_t>(c.n));
    const SoftX87 table = X(c.sign_exponent, c.significand);
    const TangentOutcome fptan = hw_partial_tangent(theta);
    EXPECT_EQ(hex(X(0x3FFF, J)), hex(fptan.tx));
    // The angle is a normal number and its tangent does not fit the format, so inexact is the one
    // flag expected.
    EXPECT_EQ(SX_INEXACT, fptan.flags);
    EXPECT_TRUE(within_one_ulp(fptan.ty, table)) << "FPTAN " << hex(fptan.ty) << ", table " << hex(table);
    const bool fptan_is_table = same(fptan.ty, table);
    // Only whether fptan_ulps is zero is compared. A disagreement is printed and does not fail the
    // test: the within_one_ulp check above is what binds the processor, while the software tangent
    // below must equal the table exactly.
    if (fptan_is_table != (c.fptan_ulps == 0)) {
        std::printf("pi/%d: FPTAN on this processor gives %s, the table's correctly rounded %s\n", c.n,
                    hex(fptan.ty).c_str(), hex(table).c_str());
    }
    SoftX87 ty, tx;
    sx_flags = 0;
    sx_partial_tangent(theta, &ty, &tx);
    EXPECT_EQ(hex(table), hex(ty));
    EXPECT_EQ(hex(fptan.tx), hex(tx));
    EXPECT_EQ(fptan.flags, sx_flags);
}

INSTANTIATE_TEST_SUITE_P(Softx87, KernelTangentFptan, testing::ValuesIn(kKernelTangents),
                         [](const testing::TestParamInfo<KernelTangentCase>& i) {
                             // The divisor alone tells the cases apart, so two rows with the same
                             // n would collide, and a negative one would put a minus sign, which
                             // is not allowed, into the name.
                             return "pi_over_" + std::to_string(i.param.n);
                         });

// Angles over the software tangent's whole domain, |theta| < 1, the exponents uniform
// down to 2^-40: the software tangent is correctly rounded, FPTAN within an ulp, so the
// two are at most one ulp apart, with the same flags. How often they differ is printed:
// that is FPTAN's rounding on this processor.
TEST(Softx87Sweep, PartialTangentIsWithinOneUlpOfFptan)
{
    Generator g;
    const long n = sweep_count() / 4;
    long failures = 0, differing = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        // Exponent fields 0x3FFE down to 0x3FD7: the first covers magnitudes from 1/2 up to but
        // not including 1, the last starts at 2^-40.
        const uint16_t exponent = static_cast<uint16_t>(0x3FFE - g.below(40));
        // Setting J gives every angle its integer bit, so no unnormal reaches either side; the
        // other 63 bits are random.
        const SoftX87 theta = X(static_cast<uint16_t>((g.below(2) << 15) | exponent), J | g.bits());
        const TangentOutcome fptan = hw_partial_tangent(theta);
        SoftX87 ty, tx;
        sx_flags = 0;
        sx_partial_tangent(theta, &ty, &tx);
        // Only counted. A difference of one ulp is legitimate here, so this feeds the printed line
        // and not the verdict.
        if (!same(ty, fptan.ty)) ++differing;
        if (!within_one_ulp(ty, fptan.ty) || !same(tx, fptan.tx) || sx_flags != fptan.flags) {
            ++failures;
            ADD_FAILURE() << "tan " << hex(theta) << ": soft " << hex(ty) << "/" << hex(tx) << " flags " << sx_flags
                          << ", FPTAN " << hex(fptan.ty) << "/" << hex(fptan.tx) << " flags " << fptan.flags;
        }
    }
    std::printf("FPTAN differs from the correctly rounded tangent at %ld of %ld angles\n", differing, n);
}

// ---- The random sweep ---------------------------------------------------------------

// Each sweep is one step repeated: draw the operands from the generator, run the x87 and
// the software, say what differed ("" when nothing did). Step i starts with inexact
// already set when i is odd, as in a long run, where the hot paths skip raising it again:
// every other flag must still come.
using SweepStep = std::string (*)(Generator& g, long i);

unsigned sticky_of(long i) { return (i & 1) ? SX_INEXACT : 0u; }

// The empty string stands for agreement, which lets a step join several of these with + and still
// come out empty when all of them match. T needs an operator== and a form that PrintToString can
// show.
template <class T>
std::string difference(const std::string& what, T x87, T software)
{
    if (x87 == software) return "";
    return what + ": x87 " + testing::PrintToString(x87) + ", software " + testing::PrintToString(software);
}

// The steps for + - * and / are this with a different pair of callables. The second operand is
// drawn to go with the first, and the swap puts the related one on either side, which matters for
// subtraction, division and NaN pairs.
template <class Hardware, class Software>
std::string binary_step(Generator& g, long i, const char* name, Hardware hardware, Software software)
{
    SoftX87 a = g.value(), b = g.partner(a);
    if (g.below(2)) std::swap(a, b);
    const unsigned sticky = sticky_of(i);
    Outcome want = hardware(a, b);
    // The x87 began from clear flags and the software from sticky, so the difference is made up
    // here. An exact sum in an odd step has x87 flags 0 and software flags SX_INEXACT, and the two
    // must still compare equal.
    want.flags |= sticky;
    return difference(std::string(name) + " " + hex(a) + ", " + hex(b), want,
                      soft([&] { return software(a, b); }, sticky));
}

std::string add_step(Generator& g, long i)
{
    return binary_step(g, i, "+", hw_add, [](SoftX87 a, SoftX87 b) { return a + b; });
}
std::string subtract_step(Generator& g, long i)
{
    return binary_step(g, i, "-", hw_subtract, [](SoftX87 a, SoftX87 b) { return a - b; });
}
std::string multiply_step(Generator& g, long i)
{
    return binary_step(g, i, "*", hw_multiply, [](SoftX87 a, SoftX87 b) { return a * b; });
}
std::string divide_step(Generator& g, long i)
{
    return binary_step(g, i, "/", hw_divide, [](SoftX87 a, SoftX87 b) { return a / b; });
}

// The step number is not used: square roots start from clear flags in every step.
std::string square_root_step(Generator& g, long)
{
    SoftX87 a = g.value();
    if (g.below(2)) {
        // Near a square: the top of s^2 for a random s, nudged by a unit or two.
        uint64_t s = g.bits() | J;
        // With its low 32 bits clear, s is a multiple of 2^32 and s^2 a multiple of 2^64, so sq.lo
        // is zero and the upper word holds the square exactly. The nudges then land on an exact
        // root and just beside it.
        if (g.below(2)) s &= ~uint64_t{0} << 32;
        sx_detail::U128 sq = sx_detail::mul_64x64(s, s);
        // s has its top bit set, so s^2 lies in 2^126 up to 2^128 and sq.hi may lack its integer
        // bit. The second form is the upper word of 2 s^2, which is normalised in just that case.
        // The last term adds between -2 and +2, in unsigned arithmetic that wraps.
        uint64_t top = (g.below(2) ? sq.hi : (sq.hi << 1) | (sq.lo >> 63)) + g.below(5) - 2;
        // Forces the integer bit where the chosen form lacks it, so that this branch never yields
        // an unnormal: 0x4000000000000000 becomes 0xA000000000000000. Such an operand is no longer
        // near a square, but still a valid one.
        if (!(top & J)) top = J | (top >> 1);
        a = X(static_cast<uint16_t>(g.exponent()), top);
    }
    return difference("sqrt " + hex(a), hw_sqrt(a), soft([&] { return sx_sqrt(a); }));
}

std::string store_step(Generator& g, long i)
{
    const SoftX87 a = g.value();
    const unsigned sticky = sticky_of(i);
    FloatOutcome want_float = hw_to_float(a);
    want_float.flags |= sticky;
    sx_flags = sticky;
    const uint32_t float_result = float_bits(sx_to_float(a));
    const FloatOutcome got_float{float_result, sx_flags};
    DoubleOutcome want_double = hw_to_double(a);
    want_double.flags |= sticky;
    // Set afresh, because the float store has just added its own flags. 2^200 overflows a float
    // and fits a double exactly; without this line the double store would seem to have overflowed
    // as well.
    sx_flags = sticky;
    const uint64_t double_result = double_bits(sx_to_double(a));
    const DoubleOutcome got_double{double_result, sx_flags};
    return difference("to float " + hex(a), want_float, got_float) +
           difference("to double " + hex(a), want_double, got_double);
}

// Every comparison as its condition codes give it (fcom for the ordered ones, fucom for
// == and !=), with the flags of each.
struct ComparisonOutcome {
    bool result;
    unsigned flags;
};

bool operator==(ComparisonOutcome a, ComparisonOutcome b) { return a.result == b.result && a.flags == b.flags; }
// PrintToString finds this by argument-dependent lookup. Without it a mismatch would be shown as
// the raw bytes of the struct.
void PrintTo(ComparisonOutcome c, std::ostream* out) { *out << c.result << " flags " << c.flags; }

std::string comparison_step(Generator& g, long)
{
    SoftX87 a = g.value(), b = g.partner(a);
    // Equal operands, and below them operands that differ in the sign alone, would hardly ever
    // come up by chance. When a is zero the second form compares +0 with -0, which must count as
    // equal.
    if (g.below(4) == 0) b = a;
    if (g.below(8) == 0) b = X(a.sign_exponent ^ 0x8000, a.significand);
    const CompareOutcome fcom = hw_compare(a, b, false), fucom = hw_compare(a, b, true);
    // Needed for <= and >=, which are read off as "not greater" and "not less": the unordered code
    // 0x45 is neither 0x00 nor 0x01 and would make both of them true for a NaN. != needs no such
    // guard, since it is true for unordered operands.
    const bool unordered = fcom.codes == 0x45;
    // Clears the flags before each comparison, so that each of the six is held to the flags of a
    // single fcom or fucom.
    auto software = [](bool (*compare)(SoftX87, SoftX87), SoftX87 x, SoftX87 y) {
        sx_flags = 0;
        const bool result = compare(x, y);
        return ComparisonOutcome{result, sx_flags};
    };
    struct Check {
        const char* name;
        bool (*compare)(SoftX87, SoftX87);
        ComparisonOutcome want;
    };
    const Check checks[] = {
        {"<", [](SoftX87 x, SoftX87 y) { return x < y; }, {!unordered && fcom.codes == 0x01, fcom.flags}},
        {"<=", [](SoftX87 x, SoftX87 y) { return x <= y; }, {!unordered && fcom.codes != 0x00, fcom.flags}},
        {">", [](SoftX87 x, SoftX87 y) { return x > y; }, {!unordered && fcom.codes == 0x00, fcom.flags}},
        {">=", [](SoftX87 x, SoftX87 y) { return x >= y; }, {!unordered && fcom.codes != 0x01, fcom.flags}},
        {"==", [](SoftX87 x, SoftX87 y) { return x == y; }, {fucom.codes == 0x40, fucom.flags}},
        {"!=", [](SoftX87 x, SoftX87 y) { return x != y; }, {fucom.codes != 0x40, fucom.flags}},
    };
    std::string found;
    for (const Check& c : checks) {
        found += difference(hex(a) + " " + c.name + " " + hex(b), c.want, software(c.compare, a, b));
    }
    return found;
}

// Loads: every float and double class, against fld; 64- and 16-bit integers, against fild.
std::string load_step(Generator& g, long)
{
    uint32_t fb = static_cast<uint32_t>(g.bits());
    uint64_t db = g.bits();
    switch (g.below(4)) {
    case 0: fb &= 0x807FFFFFu; db &= 0x800FFFFFFFFFFFFFu; break;  // zeros and subnormals
    case 1: fb |= 0x7F800000u; db |= 0x7FF0000000000000u; break;  // infinities and NaNs
    // Infinities get a case of their own: with all exponent bits set and a random fraction, as in
    // the case above, the fraction is practically never zero and the result is a NaN.
    case 2: fb = (fb & 0x80000000u) | 0x7F800000u; db = (db & 0x8000000000000000u) | 0x7FF0000000000000u; break;
    default: break;
    }
    // The random shift spreads the integers over all magnitudes; unshifted, nearly all of them
    // would use more than 55 bits.
    int64_t i64 = static_cast<int64_t>(g.bits() >> g.below(64));
    if (g.below(2)) i64 = -i64;
    // The one value whose magnitude, 2^63, is not itself an int64_t, so a conversion that negates
    // before it normalises has to treat it with care.
    if (g.below(1024) == 0) i64 = INT64_MIN;
    const int16_t i16 = static_cast<int16_t>(g.bits());
    char text[64];
    std::snprintf(text, sizeof text, "%08x, %016llx, %lld, %d", fb, static_cast<unsigned long long>(db),
                  static_cast<long long>(i64), i16);
    const std::string operands = text;
    return difference("from float " + operands, hw_from_float(fb), soft([&] { return sx_from_float(bits_float(fb)); })) +
           difference("from double " + operands, hw_from_double(db),
                      soft([&] { return sx_from_double(bits_double(db)); })) +
           difference("from int64 " + operands, hw_from_int64(i64), soft([&] { return sx_from_int64(i64); })) +
           difference("from int16 " + operands, hw_from_int16(i16), soft([&] { return sx_from_int16(i16); }));
}

// The shortcuts against the x87 doing the long form: loads, the operation, the store.
uint32_t shortcut_operand(Generator& g)
{
    // The mask 0x807FFFFF in the cases below keeps a random sign and fraction and clears the
    // exponent field, which each case then fills in. Field 254 is the largest finite one, so
    // fields 250 to 254 give sums that overflow, and fields 1 to 40 give differences that can fall
    // into the subnormals.
    uint32_t b = static_cast<uint32_t>(g.bits());
    switch (g.below(8)) {
    case 0: return b & 0x807FFFFFu;                                           // zero or subnormal
    case 1: return (b & 0x807FFFFFu) | 0x7F800000u;                           // infinity or NaN
    case 2: return (b & 0x807FFFFFu) | ((250u + g.below(5)) << 23);           // at the top
    case 3: return (b & 0x807FFFFFu) | ((1u + g.below(40)) << 23);            // at the bottom
    default: return (b & 0x807FFFFFu) | ((1u + g.below(254)) << 23);
    }
}

std::string shortcut_step(Generator& g, long i)
{
    uint32_t a = shortcut_operand(g), b = shortcut_operand(g);
    if (g.below(4) == 0) {  // near the other: cancellation and small gaps
        // Moves the exponent field of a by -30 to +30. This wraps at the ends, and the next line
        // cuts off what spills into the sign bit: field 10 moved by -30 comes out as 236, which is
        // just a pair far apart.
        b = (a & 0x7F800000u) + ((g.below(61) - 30u) << 23);
        b = (b & 0x7F800000u) | (static_cast<uint32_t>(g.bits()) & 0x807FFFFFu);
        // Half of these pairs are closer still: b is a with perhaps another sign and its two
        // lowest bits changed, such as 0x3F800000 and 0x3F800003, so that nearly every bit cancels
        // or the difference is zero.
        if (g.below(2)) b = a ^ (g.below(2) << 31) ^ g.below(4);
    }
    const unsigned sticky = sticky_of(i);
    FloatOutcome want_sum = hw_float_add(a, b), want_difference = hw_float_subtract(a, b);
    // This one is stored in the extended format, which rounds nothing further, so its flags come
    // from the loads and the subtraction alone. The two above also carry those of rounding to
    // float.
    Outcome want_wide = hw_wide_difference(a, b);
    want_sum.flags |= sticky;
    want_difference.flags |= sticky;
    want_wide.flags |= sticky;
    sx_flags = sticky;
    const uint32_t sum = float_bits(sx_float_sum(bits_float(a), bits_float(b)));
    const FloatOutcome got_sum{sum, sx_flags};
    sx_flags = sticky;
    const uint32_t diff = float_bits(sx_float_difference(bits_float(a), bits_float(b)));
    const FloatOutcome got_difference{diff, sx_flags};
    const Outcome got_wide = soft([&] { return sx_wide_difference(bits_float(a), bits_float(b)); }, sticky);
    char text[32];
    std::snprintf(text, sizeof text, "%08x and %08x", a, b);
    const std::string operands = text;
    return difference("float sum of " + operands, want_sum, got_sum) +
           difference("float difference of " + operands, want_difference, got_difference) +
           difference("wide difference of " + operands, want_wide, got_wide);
}

std::string products_step(Generator& g, long i);  // with the products, below

struct SweepCase {
    const char* name;
    // A step reports through the string it returns and makes no gtest assertion itself, which
    // leaves the counting and the stopping to the test that runs it.
    SweepStep step;
    long divisor;  // the sweep runs sweep_count() / divisor steps
};

const SweepCase kSweeps[] = {
    {"add", add_step, 1},
    {"subtract", subtract_step, 1},
    {"multiply", multiply_step, 1},
    {"divide", divide_step, 1},
    {"square_root", square_root_step, 1},
    {"stores_to_float_and_double", store_step, 1},
    {"comparisons", comparison_step, 4},
    {"loads", load_step, 4},
    {"shortcuts", shortcut_step, 1},
    {"products", products_step, 1},
};

class Sweep : public testing::TestWithParam<SweepCase> {};

// Stops after ten failing steps, so that a broken operation does not flood the output. A step that
// finds several mismatches returns them in one string and counts once.
TEST_P(Sweep, MatchesTheX87)
{
    const SweepCase& sweep = GetParam();
    Generator g;
    const long n = sweep_count() / sweep.divisor;
    long failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        const std::string found = sweep.step(g, i);
        if (!found.empty()) {
            ++failures;
            ADD_FAILURE() << found;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, Sweep, testing::ValuesIn(kSweeps),
                         [](const testing::TestParamInfo<SweepCase>& i) { return std::string(i.param.name); });

// ---- Two products summed --------------------------------------------------------------

// a*b + c*d or a*b - c*d as the x87 runs the expression: two products, then their sum,
// flags gathered over all three.
Outcome hw_products(SoftX87 a, SoftX87 b, SoftX87 c, SoftX87 d, bool subtract)
{
    // After the two multiplications a*b is in st(1) and c*d in st(0), the order in which fsubrp
    // gives a*b - c*d. fninit runs only once, at the start, so the flags of all three operations
    // add up. Each product is rounded to 64 bits before the last operation sees it.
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

// As a factor it makes a product equal to the other operand exactly, so a row can set one side of
// the sum directly. It has to stand before the table that uses it, as both are initialised in the
// order they are written.
const SoftX87 ONE = X(0x3FFF, J);

// Several rows depend on the products being rounded before they meet. In
// products_cancel_to_the_lower_word the first product is 1 + 2^-62 + 2^-126 and rounds to 1 +
// 2^-62, so the difference is zero with inexact raised, not 2^-126. In both_products_overflow the
// products become infinities of opposite sign: their sum is invalid, their difference infinite.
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
    // Both starts are tried for every row, since the software may take another path once inexact
    // is already set.
    for (unsigned sticky : {0u, SX_INEXACT}) {
        Outcome want_sum = hw_products(c.a, c.b, c.c, c.d, false);
        Outcome want_difference = hw_products(c.a, c.b, c.c, c.d, true);
        want_sum.flags |= sticky;
        want_difference.flags |= sticky;
        Outcome sum = soft([&] { return sx_sum_of_products(c.a, c.b, c.c, c.d); }, sticky);
        // Inside this loop the name hides the difference() template used by the sweeps.
        Outcome difference = soft([&] { return sx_difference_of_products(c.a, c.b, c.c, c.d); }, sticky);
        EXPECT_EQ(want_sum, sum) << c.name << " sum, sticky " << sticky;
        EXPECT_EQ(want_difference, difference) << c.name << " difference, sticky " << sticky;
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, ProductsHard, testing::ValuesIn(kProductsCases),
                         [](const testing::TestParamInfo<ProductsCase>& i) { return std::string(i.param.name); });

// Random quadruples: each pair related as in the binary sweep, and the second product
// near the first (so that the sum cancels) every other time.
std::string products_step(Generator& g, long i)
{
    SoftX87 a = g.value(), b = g.partner(a);
    SoftX87 c = g.value(), d = g.partner(c);
    if (g.below(2)) {
        c = g.partner(a);
        d = g.partner(b);
    }
    // Uses bit 1 of the step, not sticky_of, because bit 0 already picks the operation. Steps 0 to
    // 3 thus cover sum and difference from clear flags, then both with inexact set; with the same
    // bit for both, a sum would never start with inexact set.
    const unsigned sticky = (i & 2) ? SX_INEXACT : 0;
    const bool subtract = (i & 1) != 0;
    Outcome want = hw_products(a, b, c, d, subtract);
    want.flags |= sticky;
    const Outcome got = soft([&] { return subtract ? sx_difference_of_products(a, b, c, d)
                                                   : sx_sum_of_products(a, b, c, d); },
                             sticky);
    return difference(std::string(subtract ? "difference " : "sum ") + hex(a) + " " + hex(b) + " " + hex(c) + " " +
                          hex(d),
                      want, got);
}

}  // namespace

#endif
