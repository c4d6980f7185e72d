// The software extended type on known bit patterns, on every target (no x87 needed):
// the partial tangents the transform uses, conversions at their boundaries, results
// whose bits are known, the flags and the fault handler, the shortcuts against their
// long forms, and the portable 128-bit division.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "softx87/softx87.h"
#include "tests/support/kernel_tangents.h"
#include "tests/support/softx87_bits.h"

namespace {

// The integer bit alone, the significand of an exact power of two: X(0x3FFF, J) is 1.0, and each
// step of the exponent doubles it. J | 1 is the next value up, one ulp or 2^-63 above 1.0.
constexpr uint64_t J = 0x8000000000000000u;
// The largest significand, one ulp short of the next power of two: X(0x3FFF, ONES) is 2 - 2^-63.
// Any rounding up from here carries into the exponent.
constexpr uint64_t ONES = 0xFFFFFFFFFFFFFFFFu;
// One-letter flag names, so that a table row can state the exact set it expects, as in O | P. The
// tests compare the whole set, so a flag raised in excess fails just as a missing one does.
constexpr unsigned P = SX_INEXACT, U = SX_UNDERFLOW, O = SX_OVERFLOW, Z = SX_DIVIDE_BY_ZERO, D = SX_DENORMAL,
                   I = SX_INVALID;

// Compares the encodings, not the values: the type's own == takes -0 and +0 as equal and a NaN as
// unequal to itself, and can raise flags. Several tests read sx_flags after this call, so nothing
// here may do arithmetic on the soft type.
void expect_bits(SoftX87 got, uint16_t se, uint64_t m, const char* what)
{
    EXPECT_EQ(hex(X(se, m)), hex(got)) << what;
}

// ---- The transform's partial tangents ------------------------------------------------

class KernelTangent : public testing::TestWithParam<KernelTangentCase> {};

// Runs theta = pi / n through the tangent and checks all 80 bits of both outputs. The second
// output must be exactly 1.0, so the first is the tangent itself and not just one half of a ratio.
TEST_P(KernelTangent, IsCorrectlyRoundedAndOnlyInexact)
{
    const KernelTangentCase& c = GetParam();
    SoftX87 theta = sx_pi() / sx_from_int16(static_cast<int16_t>(c.n));
    SoftX87 ty, tx;
    // Cleared after theta is computed, not before: the division by n can be inexact itself, and
    // its flag would then hide a tangent that failed to raise one.
    sx_flags = 0;
    sx_partial_tangent(theta, &ty, &tx);
    EXPECT_EQ(sx_flags, P);
    expect_bits(ty, c.sign_exponent, c.significand, "tan");
    expect_bits(tx, 0x3FFF, J, "tx");
    // Odd: tan(-theta) = -tan(theta).
    sx_partial_tangent(-theta, &ty, &tx);
    // Setting bit 15 makes the expected value negative, which gives the negated tangent only while
    // the table holds positive ones.
    expect_bits(ty, c.sign_exponent | 0x8000, c.significand, "tan of -theta");
}

// Test names are built from n, and googletest needs them unique, so a value of n can appear only
// once in the table.
INSTANTIATE_TEST_SUITE_P(Softx87, KernelTangent, testing::ValuesIn(kKernelTangents),
                         [](const testing::TestParamInfo<KernelTangentCase>& i) { return "pi_over_" + std::to_string(i.param.n); });

struct TangentEdge {
    const char* name;
    SoftX87 theta;
    uint16_t sign_exponent;
    uint64_t significand;
    unsigned flags;
};

// Both zeros keep their sign and raise nothing. A denormal angle reports the operand (D) and also
// a result that is tiny and inexact (U | P). An angle of 1.0 is refused as invalid with the
// default NaN, 0xFFFF:C000000000000000, rather than reduced, while a quiet NaN passes through with
// its payload and no flag.
const TangentEdge kTangentEdges[] = {
    {"zero", X(0x0000, 0), 0x0000, 0, 0},
    {"negative_zero", X(0x8000, 0), 0x8000, 0, 0},
    // Below 2^-33 tan(theta) - theta is under half an ulp: theta itself, inexact.
    {"tiny", X(0x3F00, 0xA000000000000001u), 0x3F00, 0xA000000000000001u, P},
    {"denormal", X(0x0000, 0x0000000012345678u), 0x0000, 0x0000000012345678u, D | U | P},
    {"infinity", X(0x7FFF, J), 0xFFFF, 0xC000000000000000u, I},
    {"outside_the_domain", X(0x3FFF, J), 0xFFFF, 0xC000000000000000u, I},
    {"quiet_nan", X(0x7FFF, 0xC000000000000123u), 0x7FFF, 0xC000000000000123u, 0},
};

class TangentEdges : public testing::TestWithParam<TangentEdge> {};

TEST_P(TangentEdges, GiveTheirKnownResults)
{
    // Only the first output and the flags are checked here; the rows say nothing of what the
    // second output holds for these angles.
    const TangentEdge& c = GetParam();
    SoftX87 ty, tx;
    sx_flags = 0;
    sx_partial_tangent(c.theta, &ty, &tx);
    expect_bits(ty, c.sign_exponent, c.significand, c.name);
    EXPECT_EQ(sx_flags, c.flags) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Softx87, TangentEdges, testing::ValuesIn(kTangentEdges),
                         [](const testing::TestParamInfo<TangentEdge>& i) { return std::string(i.param.name); });

// ---- Conversions in -------------------------------------------------------------------

struct IntegerCase {
    int64_t value;
    uint16_t sign_exponent;
    uint64_t significand;
};

// The exponent is 0x3FFF plus the position of the top set bit, and the magnitude is shifted up
// until that bit is bit 63. INT16_MAX has its top bit at 14, giving 0x400D and fifteen leading
// ones, 0xFFFE. INT64_MIN is the edge: its magnitude 2^63 has no positive int64_t, yet it must
// come out as 0xC03E with J.
const IntegerCase kIntegers[] = {
    {0, 0x0000, 0},
    {1, 0x3FFF, J},
    {-1, 0xBFFF, J},
    {3, 0x4000, 0xC000000000000000u},
    {INT16_MAX, 0x400D, 0xFFFE000000000000u},
    {INT16_MIN, 0xC00E, J},
    {INT64_MAX, 0x403D, 0xFFFFFFFFFFFFFFFEu},
    {INT64_MIN, 0xC03E, J},
    {(int64_t{1} << 53) + 1, 0x4034, 0x8000000000000400u},  // not a double: exact here
};

class FromInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(FromInteger, IsExactAndRaisesNothing)
{
    const IntegerCase& c = GetParam();
    sx_flags = 0;
    expect_bits(sx_from_int64(c.value), c.sign_exponent, c.significand, "int64");
    // Values that fit in 16 bits go through the narrow conversion too and must give the same
    // encoding. The range test keeps the cast from changing the value. The flags are read once,
    // after both conversions.
    if (c.value >= INT16_MIN && c.value <= INT16_MAX)
        expect_bits(sx_from_int16(static_cast<int16_t>(c.value)), c.sign_exponent, c.significand, "int16");
    EXPECT_EQ(sx_flags, 0u);
}

// These cases have no name field, so googletest numbers them by their place in the table;
// inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Softx87, FromInteger, testing::ValuesIn(kIntegers));

struct LoadCase {
    const char* name;
    bool is_double;
    // The raw pattern of the source value; for a float only the low 32 bits are used.
    uint64_t bits;
    uint16_t sign_exponent;
    uint64_t significand;
    unsigned flags;
};

// Every finite float or double fits exactly, so no row expects P. Subnormals become normal numbers
// and raise D: the smallest float, 2^-149, gets exponent 0x3FFF - 149 = 0x3F6A. A NaN's fraction
// moves up 40 bits from a float or 11 from a double, and a signalling one gains the quiet bit and
// raises I: 0xFF800001 turns into significand 0xC000010000000000.
const LoadCase kLoads[] = {
    {"float_one", false, 0x3F800000u, 0x3FFF, J, 0},
    {"float_negative_zero", false, 0x80000000u, 0x8000, 0, 0},
    {"float_max", false, 0x7F7FFFFFu, 0x407E, 0xFFFFFF0000000000u, 0},
    {"float_min_normal", false, 0x00800000u, 0x3F81, J, 0},
    {"float_smallest_subnormal", false, 0x00000001u, 0x3F6A, J, D},
    {"float_largest_subnormal", false, 0x807FFFFFu, 0xBF80, 0xFFFFFE0000000000u, D},
    {"float_infinity", false, 0xFF800000u, 0xFFFF, J, 0},
    {"float_quiet_nan", false, 0x7FC00001u, 0x7FFF, 0xC000010000000000u, 0},
    {"float_signalling_nan", false, 0xFF800001u, 0xFFFF, 0xC000010000000000u, I},
    {"double_one", true, 0x3FF0000000000000u, 0x3FFF, J, 0},
    {"double_max", true, 0x7FEFFFFFFFFFFFFFu, 0x43FE, 0xFFFFFFFFFFFFF800u, 0},
    {"double_smallest_subnormal", true, 0x0000000000000001u, 0x3BCD, J, D},
    {"double_largest_subnormal", true, 0x800FFFFFFFFFFFFFu, 0xBC00, 0xFFFFFFFFFFFFF000u, D},
    {"double_infinity", true, 0x7FF0000000000000u, 0x7FFF, J, 0},
    {"double_signalling_nan", true, 0x7FF0000000000001u, 0x7FFF, 0xC000000000000800u, I},
    {"double_quiet_nan", true, 0xFFF8000000000000u, 0xFFFF, 0xC000000000000000u, 0},
};

class Load : public testing::TestWithParam<LoadCase> {};

TEST_P(Load, IsExactWithTheX87sFlags)
{
    const LoadCase& c = GetParam();
    sx_flags = 0;
    // The source is built from its bits, since a decimal literal could not express a NaN payload.
    SoftX87 got = c.is_double ? sx_from_double(bits_double(c.bits))
                              : sx_from_float(bits_float(static_cast<uint32_t>(c.bits)));
    expect_bits(got, c.sign_exponent, c.significand, c.name);
    EXPECT_EQ(sx_flags, c.flags) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Softx87, Load, testing::ValuesIn(kLoads),
                         [](const testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

// ---- Conversions out ------------------------------------------------------------------

struct StoreCase {
    const char* name;
    SoftX87 value;
    bool is_double;
    // The expected pattern, widened to 64 bits for a float so that one comparison serves both
    // widths.
    uint64_t bits;
    unsigned flags;
};

// Ties go to even: 0xFFFFFF8000000000 at exponent 0x407E is half a float ulp above the largest
// float, so it rounds to infinity, and one bit less gives the largest float. Tininess is judged
// after rounding to full precision: at 0x3F80 that same significand rounds up to the smallest
// normal and raises only P, while one bit less stays below it at 24 bits and raises U too, though
// the stored result is the same. An exact subnormal raises nothing.
const StoreCase kStores[] = {
    {"float_max", X(0x407E, 0xFFFFFF0000000000u), false, 0x7F7FFFFFu, 0},
    {"float_overflow_by_rounding", X(0x407E, 0xFFFFFF8000000000u), false, 0x7F800000u, O | P},
    {"float_just_below_overflow", X(0x407E, 0xFFFFFF7FFFFFFFFFu), false, 0x7F7FFFFFu, P},
    {"float_far_overflow", X(0xC100, J), false, 0xFF800000u, O | P},
    {"float_rounds_up_to_min_normal", X(0x3F80, 0xFFFFFF8000000000u), false, 0x00800000u, P},
    {"float_tiny_rounding_to_min_normal", X(0x3F80, 0xFFFFFF7FFFFFFFFFu), false, 0x00800000u, U | P},
    {"float_exact_subnormal", X(0x3F6A, J), false, 0x00000001u, 0},
    {"float_half_smallest_is_a_tie", X(0x3F69, J), false, 0x00000000u, U | P},
    {"float_above_half_smallest", X(0xBF69, J | 1), false, 0x80000001u, U | P},
    {"float_subnormal_tie_to_even", X(0x3F7F, 0x8000060000000000u), false, 0x00200002u, U | P},
    {"float_ext_denormal_no_denormal_flag", X(0x0000, 1), false, 0x00000000u, U | P},
    {"float_default_nan", X(0xFFFF, 0xC000000000000000u), false, 0xFFC00000u, 0},
    {"float_signalling_nan", X(0x7FFF, 0x8000030000000000u), false, 0x7FC00003u, I},
    {"float_unnormal", X(0x3FFF, 0x4000000000000000u), false, 0xFFC00000u, I},
    {"float_tie_to_even", X(0x3FFF, 0x8000018000000000u), false, 0x3F800002u, P},
    {"double_overflow_by_rounding", X(0x43FE, 0xFFFFFFFFFFFFFC00u), true, 0x7FF0000000000000u, O | P},
    {"double_max", X(0x43FE, 0xFFFFFFFFFFFFF800u), true, 0x7FEFFFFFFFFFFFFFu, 0},
    {"double_rounds_up_to_min_normal", X(0x3C00, 0xFFFFFFFFFFFFFC00u), true, 0x0010000000000000u, P},
    {"double_exact_subnormal", X(0x3BCD, J), true, 0x0000000000000001u, 0},
    {"double_half_smallest_is_a_tie", X(0xBBCC, J), true, 0x8000000000000000u, U | P},
    {"double_tie_to_even", X(0x3FFF, 0x8000000000000C00u), true, 0x3FF0000000000002u, P},
    {"double_signalling_nan", X(0xFFFF, 0x8000000000000800u), true, 0xFFF8000000000001u, I},
};

class Store : public testing::TestWithParam<StoreCase> {};

TEST_P(Store, RoundsAsTheX87Stores)
{
    // Bits are compared rather than floating values, so the sign of a zero and the payload of a
    // NaN count. The row's flags are those of the store alone.
    const StoreCase& c = GetParam();
    sx_flags = 0;
    uint64_t got = c.is_double ? double_bits(sx_to_double(c.value)) : float_bits(sx_to_float(c.value));
    EXPECT_EQ(got, c.bits) << c.name;
    EXPECT_EQ(sx_flags, c.flags) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Softx87, Store, testing::ValuesIn(kStores),
                         [](const testing::TestParamInfo<StoreCase>& i) { return std::string(i.param.name); });

// ---- Arithmetic with known results ----------------------------------------------------

enum class Op { ADD, SUBTRACT, MULTIPLY, DIVIDE, SQRT };

struct ArithmeticCase {
    const char* name;
    Op op;
    SoftX87 a;
    // Not used by SQRT, whose rows put a zero here.
    SoftX87 b;
    uint16_t sign_exponent;
    uint64_t significand;
    unsigned flags;
};

// A denormal has exponent 0 but the scale of exponent 1. So (J | 1) at 0x0001 times one half is
// 0x4000000000000000 and a half, a tie that goes to even with U | P; with J alone the halving is
// exact and raises nothing. In sqrt_smallest_denormal the operand is 2^-16445, an odd power, so
// the root is sqrt(2) * 2^-8223: the significand of sqrt_two at exponent 0x3FFF - 8223 = 0x1FE0.
// Where invalid, divide by zero or a quiet NaN decides the result, D is not raised.
const ArithmeticCase kArithmetic[] = {
    {"one_plus_two", Op::ADD, X(0x3FFF, J), X(0x4000, J), 0x4000, 0xC000000000000000u, 0},
    {"halfway_stays_even", Op::ADD, X(0x3FFF, J), X(0x3FBF, J), 0x3FFF, J, P},
    {"halfway_rounds_to_even", Op::ADD, X(0x3FFF, J | 1), X(0x3FBF, J), 0x3FFF, J | 2, P},
    {"carry_out", Op::ADD, X(0x3FFF, ONES), X(0x3FFF, ONES), 0x4000, ONES, 0},
    // 1 - (1 + 2^-63) 2^-65: the shift of 65 keeps the low bit only as sticky, which
    // alone takes the difference below the halfway point 1 - 2^-65.
    {"sticky_in_shift_65_to_127", Op::SUBTRACT, X(0x3FFF, J), X(0x3FBE, J | 1), 0x3FFE, ONES, P},
    {"cancellation_is_positive_zero", Op::SUBTRACT, X(0xC005, J | 7), X(0xC005, J | 7), 0x0000, 0, 0},
    {"negative_zeros_add_to_negative", Op::ADD, X(0x8000, 0), X(0x8000, 0), 0x8000, 0, 0},
    {"exact_denormal_difference", Op::SUBTRACT, X(0x0001, J | 5), X(0x0001, J), 0x0000, 5, 0},
    {"overflow", Op::MULTIPLY, X(0x7FFE, ONES), X(0x4000, J), 0x7FFF, J, O | P},
    {"underflow_to_denormal", Op::MULTIPLY, X(0x0001, J | 1), X(0x3FFE, J), 0x0000, 0x4000000000000000u, U | P},
    {"exact_denormal_product", Op::MULTIPLY, X(0x0001, J), X(0x3FFE, J), 0x0000, 0x4000000000000000u, 0},
    {"rounds_to_min_normal_not_tiny", Op::MULTIPLY, X(0x0001, J | 1), X(0x3FFE, ONES - 1), 0x0001, J, P},
    {"denormal_operand", Op::MULTIPLY, X(0x0000, 1), X(0x4063, J), 0x0026, J, D},
    {"one_third", Op::DIVIDE, X(0x3FFF, J), X(0x4000, 0xC000000000000000u), 0x3FFD, 0xAAAAAAAAAAAAAAABu, P},
    {"divide_by_zero", Op::DIVIDE, X(0xBFFF, J), X(0x0000, 0), 0xFFFF, J, Z},
    {"denormal_by_zero_is_only_divide_by_zero", Op::DIVIDE, X(0x0000, 1), X(0x0000, 0), 0x7FFF, J, Z},
    {"zero_by_zero", Op::DIVIDE, X(0x0000, 0), X(0x0000, 0), 0xFFFF, 0xC000000000000000u, I},
    {"infinity_minus_infinity", Op::SUBTRACT, X(0x7FFF, J), X(0x7FFF, J), 0xFFFF, 0xC000000000000000u, I},
    {"zero_times_infinity", Op::MULTIPLY, X(0x8000, 0), X(0x7FFF, J), 0xFFFF, 0xC000000000000000u, I},
    {"signalling_nan_is_quieted", Op::ADD, X(0x7FFF, 0x8000000000000001u), X(0x3FFF, J), 0x7FFF, 0xC000000000000001u, I},
    {"larger_nan_wins", Op::MULTIPLY, X(0xFFFF, 0xC000000000000001u), X(0x7FFF, 0xC000000000000002u), 0x7FFF,
     0xC000000000000002u, 0},
    {"quiet_nan_operand_hides_denormal", Op::ADD, X(0x0000, 1), X(0xFFFF, 0xC000000000000000u), 0xFFFF,
     0xC000000000000000u, 0},
    {"unnormal_is_invalid", Op::ADD, X(0x3FFF, 0x4000000000000000u), X(0x3FFF, J), 0xFFFF, 0xC000000000000000u, I},
    {"pseudo_denormal_is_normalised", Op::ADD, X(0x0000, J | 1), X(0x0000, 0), 0x0001, J | 1, D},
    {"sqrt_two", Op::SQRT, X(0x4000, J), X(0, 0), 0x3FFF, 0xB504F333F9DE6484u, P},
    {"sqrt_four", Op::SQRT, X(0x4001, J), X(0, 0), 0x4000, J, 0},
    {"sqrt_negative_zero", Op::SQRT, X(0x8000, 0), X(0, 0), 0x8000, 0, 0},
    {"sqrt_negative", Op::SQRT, X(0xBFFF, J), X(0, 0), 0xFFFF, 0xC000000000000000u, I},
    {"sqrt_negative_denormal_is_only_invalid", Op::SQRT, X(0x8000, 1), X(0, 0), 0xFFFF, 0xC000000000000000u, I},
    {"sqrt_smallest_denormal", Op::SQRT, X(0x0000, 1), X(0, 0), 0x1FE0, 0xB504F333F9DE6484u, D | P},
};

class Arithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, GivesTheKnownBitsAndFlags)
{
    const ArithmeticCase& c = GetParam();
    sx_flags = 0;
    SoftX87 r;
    switch (c.op) {
    case Op::ADD: r = c.a + c.b; break;
    case Op::SUBTRACT: r = c.a - c.b; break;
    case Op::MULTIPLY: r = c.a * c.b; break;
    case Op::DIVIDE: r = c.a / c.b; break;
    // Stands for SQRT and gives r a value on every path. A new Op needs its own case above, or its
    // rows would be run as square roots.
    default: r = sx_sqrt(c.a); break;
    }
    expect_bits(r, c.sign_exponent, c.significand, c.name);
    EXPECT_EQ(sx_flags, c.flags) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Softx87, Arithmetic, testing::ValuesIn(kArithmetic),
                         [](const testing::TestParamInfo<ArithmeticCase>& i) { return std::string(i.param.name); });

// ---- The 64x64->128 product from 32-bit halves (WebAssembly's) ------------------------

struct ProductCase {
    const char* name;
    uint64_t a, b;
    // The product is hi * 2^64 + lo.
    uint64_t hi, lo;
};

// The rows put carries where 32-bit halves can lose them. In MiddleCarries the cross products are
// 0xFFFFFFFE00000001 and 1, summing to 0xFFFFFFFE00000002. The low 2 goes into the upper half of
// lo, and the 0xFFFFFFFE is added to the high product 0xFFFFFFFF, which gives hi = 0x1FFFFFFFD.
const ProductCase kHalfProducts[] = {
    {"AllOnesSquared", 0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFFu, 0xFFFFFFFFFFFFFFFEu, 0x0000000000000001u},
    {"TopBitsOnly", 0x8000000000000000u, 0x8000000000000000u, 0x4000000000000000u, 0x0000000000000000u},
    {"MiddleCarries", 0xFFFFFFFF00000001u, 0x00000001FFFFFFFFu, 0x00000001FFFFFFFDu, 0x00000002FFFFFFFFu},
    {"LowHalvesAllOnes", 0x80000000FFFFFFFFu, 0x80000000FFFFFFFFu, 0x40000000FFFFFFFFu, 0xFFFFFFFE00000001u},
    {"PiTimesE", 0xC90FDAA22168C235u, 0xADF85458A2BB4A9Bu, 0x88A2C05A2EA3A4F3u, 0x6F731675E947E817u},
    {"ByOne", 0xDEADBEEFCAFEF00Du, 0x0000000000000001u, 0x0000000000000000u, 0xDEADBEEFCAFEF00Du},
    {"ByZero", 0xFFFFFFFFFFFFFFFFu, 0x0000000000000000u, 0x0000000000000000u, 0x0000000000000000u},
};

class Halves : public testing::TestWithParam<ProductCase> {};

TEST_P(Halves, GiveTheWholeProduct)
{
    const ProductCase& c = GetParam();
    const sx_detail::U128 p = sx_detail::mul_64x64_halves(c.a, c.b);
    EXPECT_EQ(p.hi, c.hi);
    EXPECT_EQ(p.lo, c.lo);
    // With the factors swapped the two cross products trade places, so a carry lost from just one
    // of them shows in one order or the other.
    const sx_detail::U128 q = sx_detail::mul_64x64_halves(c.b, c.a);
    EXPECT_EQ(q.hi, c.hi);
    EXPECT_EQ(q.lo, c.lo);
}

INSTANTIATE_TEST_SUITE_P(Softx87, Halves, testing::ValuesIn(kHalfProducts),
                         [](const testing::TestParamInfo<ProductCase>& i) { return std::string(i.param.name); });

#if defined(__SIZEOF_INT128__)
// Where the compiler has a 128-bit product, the halves against it on random significands
// (integer bit set, as the arithmetic's are) and on random words.
TEST(Softx87Halves, EqualTheCompilersProduct)
{
    // A fixed seed: the standard fixes this generator's sequence, so a failure comes back with the
    // same operands on every run.
    std::mt19937_64 random(20261224);
    for (int i = 0; i < 200000; ++i) {
        uint64_t a = random(), b = random();
        if (i % 2 == 0) {
            a |= 0x8000000000000000u;
            b |= 0x8000000000000000u;
        }
        const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
        const sx_detail::U128 q = sx_detail::mul_64x64_halves(a, b);
        // ASSERT ends the test at the first mismatch, which prints its operands, instead of
        // reporting up to 200000 of them.
        ASSERT_EQ(q.hi, static_cast<uint64_t>(p >> 64)) << std::hex << a << " * " << b;
        ASSERT_EQ(q.lo, static_cast<uint64_t>(p)) << std::hex << a << " * " << b;
    }
}
#endif

// Pi's significand goes on ...C234 C4C6..., so rounding to nearest takes the last digit up to 5; a
// truncated constant would end in 4.
TEST(Softx87Constants, PiIsFldpi) { expect_bits(sx_pi(), 0x4000, 0xC90FDAA22168C235u, "pi"); }

// Negation and absolute value touch only the sign bit. Built from a subtraction or a comparison
// instead, they would quiet this NaN and raise invalid.
TEST(Softx87Sign, NegateAndAbsoluteValueRaiseNothingEvenOnASignallingNan)
{
    sx_flags = 0;
    SoftX87 snan = X(0x7FFF, 0x8000000000000001u);
    expect_bits(-snan, 0xFFFF, 0x8000000000000001u, "negated");
    expect_bits(sx_abs(-snan), 0x7FFF, 0x8000000000000001u, "absolute");
    EXPECT_EQ(sx_flags, 0u);
}

// ---- Comparisons ----------------------------------------------------------------------

struct CompareCase {
    const char* name;
    SoftX87 a;
    SoftX87 b;
    bool less, equal;
    // Two sets because the two kinds of comparison differ on a quiet NaN: <, <=, > and >= raise
    // invalid, == and != do not. A signalling NaN or an unsupported encoding raises it in both.
    unsigned ordered_flags, equality_flags;
};

// Zeros of either sign are equal. The pseudo-denormal, exponent 0 with the integer bit set, has
// the same value as the smallest normal at exponent 1, so the two compare equal although their
// bits differ. A NaN beside a denormal keeps D from being raised.
const CompareCase kComparisons[] = {
    {"one_and_two", X(0x3FFF, J), X(0x4000, J), true, false, 0, 0},
    {"zeros_of_both_signs", X(0x8000, 0), X(0x0000, 0), false, true, 0, 0},
    {"negatives", X(0xC000, J), X(0xBFFF, J), true, false, 0, 0},
    {"denormal_and_zero", X(0x8000, 1), X(0x0000, 0), true, false, D, D},
    {"pseudo_denormal_equals_min_normal", X(0x0000, J), X(0x0001, J), false, true, D, D},
    {"quiet_nan", X(0x7FFF, 0xC000000000000000u), X(0x3FFF, J), false, false, I, 0},
    {"signalling_nan", X(0x3FFF, J), X(0x7FFF, 0x8000000000000001u), false, false, I, I},
    {"quiet_nan_and_denormal", X(0x0000, 1), X(0x7FFF, 0xC000000000000000u), false, false, I, 0},
    {"unnormal", X(0x3FFF, 0x4000000000000000u), X(0x3FFF, J), false, false, I, I},
    {"infinities", X(0xFFFF, J), X(0x7FFE, ONES), true, false, 0, 0},
};

class Compare : public testing::TestWithParam<CompareCase> {};

TEST_P(Compare, OrderedAndUnorderedRules)
{
    const CompareCase& c = GetParam();
    sx_flags = 0;
    EXPECT_EQ(c.a < c.b, c.less) << c.name;
    // Unordered (a NaN, an unsupported encoding) exactly where the ordered compare raises
    // invalid: then every ordered comparison is false.
    const bool unordered = (c.ordered_flags & I) != 0;
    EXPECT_EQ(c.a >= c.b, !c.less && !unordered) << c.name;
    EXPECT_EQ(c.a > c.b, !c.less && !c.equal && !unordered) << c.name;
    EXPECT_EQ(c.a <= c.b, (c.less || c.equal) && !unordered) << c.name;
    // The flags gathered over all four ordered comparisons, which must add up to no more than the
    // row allows.
    EXPECT_EQ(sx_flags, c.ordered_flags) << c.name;
    sx_flags = 0;
    EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    // The one comparison that is true for unordered operands, so it is the plain opposite of ==
    // with no test for a NaN.
    EXPECT_EQ(c.a != c.b, !c.equal) << c.name;
    EXPECT_EQ(sx_flags, c.equality_flags) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Softx87, Compare, testing::ValuesIn(kComparisons),
                         [](const testing::TestParamInfo<CompareCase>& i) { return std::string(i.param.name); });

// ---- The fault handler ----------------------------------------------------------------

struct FaultRecord {
    int calls;
    unsigned raised;
    // What sx_flags held on entry to the handler, which shows whether the operation recorded its
    // flags before the call.
    unsigned sticky_at_call;
};

// Global because the handler is a plain function that receives only the raised flags and has
// nowhere else to leave its findings.
FaultRecord g_record;

void record_fault(unsigned raised)
{
    ++g_record.calls;
    g_record.raised = raised;
    g_record.sticky_at_call = sx_flags;
}

struct FaultCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; their operands are
    // written inside them.
    void (*operation)();
    unsigned raised;  // 0: the handler must not be called
};

// Results are written to globals so that the operations in the lambdas have a use; volatile makes
// the float stores count as side effects.
volatile float g_sink_float;
SoftX87 g_sink;

// Invalid, divide by zero and overflow reach the handler; underflow, inexact and denormal do not.
// Overflow arrives together with inexact as one call with O | P. In overflow_of_a_shortcut the sum
// 6e38 is well within the extended range and overflows only as a float, whose limit is about
// 3.4e38, so the shortcut has to report what the store would have.
const FaultCase kFaults[] = {
    {"invalid", [] { g_sink = X(0x0000, 0) / X(0x0000, 0); }, I},
    {"invalid_from_a_signalling_load", [] { g_sink = sx_from_float(bits_float(0x7F800001u)); }, I},
    {"invalid_from_an_ordered_comparison", [] { g_sink.significand = X(0x7FFF, 0xC000000000000000u) < X(0, 0); }, I},
    {"divide_by_zero", [] { g_sink = X(0x3FFF, J) / X(0x8000, 0); }, Z},
    {"overflow", [] { g_sink = X(0x7FFE, J) * X(0x7FFE, J); }, O | P},
    {"overflow_of_a_float_store", [] { g_sink_float = sx_to_float(X(0x4100, J)); }, O | P},
    {"overflow_of_a_sum", [] { g_sink = X(0x7FFE, ONES) + X(0x7FFE, J); }, O | P},
    {"overflow_of_a_float_store_by_rounding", [] { g_sink_float = sx_to_float(X(0x407E, ONES)); }, O | P},
    {"overflow_of_a_shortcut", [] { g_sink_float = sx_float_sum(3e38f, 3e38f); }, O | P},
    {"not_for_underflow", [] { g_sink = X(0x0001, J | 1) * X(0x3FFE, J); }, 0},
    {"not_for_inexact", [] { g_sink = X(0x3FFF, J) / X(0x4000, 0xC000000000000000u); }, 0},
    {"not_for_a_denormal_operand", [] { g_sink = X(0x0000, 1) + X(0x3FFF, J); }, 0},
    {"not_for_a_quiet_nan", [] { g_sink = X(0x7FFF, 0xC000000000000000u) * X(0x3FFF, J); }, 0},
};

class FaultHandler : public testing::TestWithParam<FaultCase> {};

// Also with inexact already sticky, as it is in a long run: the handler still gets all
// the operation raised, inexact included.
TEST_P(FaultHandler, IsCalledAtOnceWithTheRaisedFlagsForUnmaskedExceptionsOnly)
{
    const FaultCase& c = GetParam();
    for (unsigned sticky : {0u, P}) {
        g_record = FaultRecord{0, 0, 0};
        sx_flags = sticky;
        // Installed only around the operation and removed straight after, so that neither the
        // checks below nor a later test can call it.
        sx_fault_handler = record_fault;
        c.operation();
        sx_fault_handler = nullptr;
        if (c.raised) {
            EXPECT_EQ(g_record.calls, 1) << c.name << ", sticky " << sticky;
            EXPECT_EQ(g_record.raised, c.raised) << c.name << ", sticky " << sticky;
            // Masked, because in the second round inexact may be present from the start without
            // this operation having raised it.
            EXPECT_EQ(g_record.sticky_at_call & c.raised, c.raised) << "flags set before the call: " << c.name;
        } else {
            EXPECT_EQ(g_record.calls, 0) << c.name << ", sticky " << sticky;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, FaultHandler, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// With no handler the division by zero returns and leaves its flag. The exact sum 1 + 1 then
// raises nothing and must not clear it either, so exactly Z remains.
TEST(Softx87Flags, AreStickyWithoutAHandler)
{
    sx_fault_handler = nullptr;
    sx_flags = 0;
    g_sink = X(0x3FFF, J) / X(0x0000, 0);
    g_sink = X(0x3FFF, J) + X(0x3FFF, J);
    EXPECT_EQ(sx_flags, Z);
}

// Where there are death tests (not on WebAssembly: there the fault cases run as whole
// programs, see tests/fault_case.cpp).
#if GTEST_HAS_DEATH_TEST
TEST(Softx87FlagsDeathTest, AHandlerThatDoesNotReturnEndsTheRunInsideTheOperation)
{
    // The statement runs in a child process, so its handler never reaches the other tests. The
    // raised flags leave as the exit code: O | P proves that the handler ran within the addition,
    // while 99 would mean that the addition returned.
    EXPECT_EXIT(
        {
            sx_fault_handler = [](unsigned raised) { std::_Exit(static_cast<int>(raised)); };
            g_sink = X(0x7FFE, J) + X(0x7FFE, J);
            std::_Exit(99);
        },
        testing::ExitedWithCode(static_cast<int>(O | P)), "");
}
#endif

// ---- The shortcuts against their long forms -------------------------------------------

uint32_t skewed_float(std::mt19937_64& rng)
{
    uint32_t b = static_cast<uint32_t>(rng());
    // The mask 0x807FFFFF keeps sign and fraction, and the cases fill in the exponent: 0 for zeros
    // and subnormals, 255 for infinities and NaNs, 250 to 254 near overflow, 1 to 40 near
    // underflow, and half of the time any normal exponent. Uniform bits would rarely reach these
    // edges.
    switch (rng() % 8) {
    case 0: return b & 0x807FFFFFu;
    case 1: return (b & 0x807FFFFFu) | 0x7F800000u;
    case 2: return (b & 0x807FFFFFu) | static_cast<uint32_t>(250 + rng() % 5) << 23;
    case 3: return (b & 0x807FFFFFu) | static_cast<uint32_t>(1 + rng() % 40) << 23;
    default: return (b & 0x807FFFFFu) | static_cast<uint32_t>(1 + rng() % 254) << 23;
    }
}

TEST(Softx87Shortcuts, EqualTheirLongFormsInValueAndFlags)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; ++i) {
        uint32_t ba = skewed_float(rng), bb = skewed_float(rng);
        // One time in four b is a close neighbour of a, from 32 steps below to 31 above in bit
        // pattern, with its sign flipped at random. Then either the sum or the difference cancels
        // almost completely, which independent operands seldom do.
        if (rng() % 4 == 0) bb = (ba ^ static_cast<uint32_t>(rng() % 2) << 31) + static_cast<uint32_t>(rng() % 64) - 32;
        float a = bits_float(ba), b = bits_float(bb);
        sx_flags = 0;
        // The long form rounds twice, once to 64 bits in the addition and once to 24 in the store.
        // The shortcut has to give the bits and flags of that pair of roundings, including the
        // flags that only the loads raise.
        uint32_t long_sum = float_bits(sx_to_float(sx_from_float(a) + sx_from_float(b)));
        // Saved now, because the flags are cleared again before the shortcut runs.
        unsigned long_sum_flags = sx_flags;
        sx_flags = 0;
        uint32_t sum = float_bits(sx_float_sum(a, b));
        ASSERT_EQ((FloatOutcome{long_sum, long_sum_flags}), (FloatOutcome{sum, sx_flags})) << std::hex << ba << " + " << bb;
        sx_flags = 0;
        uint32_t long_difference = float_bits(sx_to_float(sx_from_float(a) - sx_from_float(b)));
        unsigned long_difference_flags = sx_flags;
        sx_flags = 0;
        uint32_t difference = float_bits(sx_float_difference(a, b));
        ASSERT_EQ((FloatOutcome{long_difference, long_difference_flags}), (FloatOutcome{difference, sx_flags}))
            << std::hex << ba << " - " << bb;
        sx_flags = 0;
        // No store follows here: the difference stays in the extended type, so all its bits are
        // compared and a float overflow cannot occur.
        SoftX87 long_wide = sx_from_float(a) - sx_from_float(b);
        unsigned long_wide_flags = sx_flags;
        sx_flags = 0;
        SoftX87 wide = sx_wide_difference(a, b);
        ASSERT_EQ((Outcome{long_wide, long_wide_flags}), (Outcome{wide, sx_flags})) << std::hex << ba << " - " << bb << " wide";
    }
}

// ---- Two products summed against the operations written out -------------------------

// Every call of the handler, in order: the fused forms must fault where the expression
// written out faults, with the same flags, and no more often.
struct FaultLog {
    int calls;
    // The written-out form has three operations, two products and a sum, so four slots leave room
    // to see one call too many. The count goes on past them.
    unsigned raised[4];
};

FaultLog g_log;

void log_fault(unsigned raised)
{
    // The bound protects only the array; calls still counts each fault, so an excess shows as a
    // different count.
    if (g_log.calls < 4) g_log.raised[g_log.calls] = raised;
    ++g_log.calls;
}

struct LoggedRun {
    SoftX87 value;
    unsigned flags;
    FaultLog log;
};

// Runs f from a known flag state with an empty log and returns value, flags and faults together.
// The logging handler returns, so f carries on after a fault and later ones are logged in order.
// The result holds a copy of the log, which lets the next run reuse g_log.
template <typename F>
LoggedRun run_logged(F f, unsigned sticky)
{
    g_log = FaultLog{0, {0, 0, 0, 0}};
    sx_flags = sticky;
    sx_fault_handler = log_fault;
    SoftX87 v = f();
    sx_fault_handler = nullptr;
    return LoggedRun{v, sx_flags, g_log};
}

// Compares encodings field by field, since == on SoftX87 would call two equal NaNs different and
// zeros of opposite sign the same. Only the first four faults can be compared by content.
bool operator==(const LoggedRun& x, const LoggedRun& y)
{
    if (x.value.sign_exponent != y.value.sign_exponent || x.value.significand != y.value.significand) return false;
    if (x.flags != y.flags || x.log.calls != y.log.calls) return false;
    for (int i = 0; i < x.log.calls && i < 4; ++i)
        if (x.log.raised[i] != y.log.raised[i]) return false;
    return true;
}

// Found by googletest through the argument's type, so it must stay in the namespace of LoggedRun;
// without it a failure would print raw bytes.
void PrintTo(const LoggedRun& r, std::ostream* out)
{
    *out << hex(r.value) << " flags " << r.flags << " faults";
    for (int i = 0; i < r.log.calls && i < 4; ++i) *out << " " << r.log.raised[i];
}

struct ProductsCase {
    const char* name;
    SoftX87 a, b, c, d;
};

const SoftX87 ONE = X(0x3FFF, J);

// Each product must be rounded before the sum. In product_rounds_up_to_a_power_of_two the first is
// 2 + 2^-63 - 2^-126 and rounds to 2; adding 2^-64 leaves 2. Summed exactly, the total would pass
// the halfway point 2 + 2^-63 and end one ulp higher. In both_products_overflow the products are
// infinities of opposite sign: the sum faults three times, O | P twice and then I, but the
// difference only twice.
const ProductsCase kProducts[] = {
    {"inexact_products", X(0x3FFF, ONES), X(0x3FFF, ONES - 2), X(0xBFFE, 0xAAAAAAAAAAAAAAABu), X(0x3FFD, J | 7)},
    {"product_rounds_up_to_a_power_of_two", X(0x3FFF, ONES), X(0x3FFF, J | 1), ONE, X(0x3FBF, J)},
    {"products_cancel_exactly", X(0x3FFF, 0xC000000000000000u), ONE, X(0x3FFF, 0xC000000000000000u), ONE},
    {"products_far_apart", ONE, ONE, X(0x3F00, J | 3), X(0x3FFF, J | 5)},
    {"first_product_overflows", X(0x7FFE, J), X(0x4000, J), ONE, ONE},
    {"second_product_overflows", ONE, ONE, X(0x7FFE, J), X(0x4000, J)},
    {"both_products_overflow", X(0x7FFE, J), X(0x4000, J), X(0x7FFE, J), X(0xC000, J)},
    {"product_overflows_by_rounding", X(0x7FFE, ONES), X(0x3FFF, J | 1), ONE, ONE},
    {"sum_overflows", X(0x7FFE, ONES), ONE, X(0x7FFE, J), ONE},
    {"product_tiny", X(0x0001, J), X(0x3FFE, J), ONE, X(0x3FFF, J | 9)},
    {"sum_tiny", X(0x0002, J | 1), X(0x3FFF, J), X(0x0002, J), X(0x3FFF, J)},
    {"zero_operand", X(0x0000, 0), ONE, X(0x3FFF, J | 3), X(0x3FFF, J | 5)},
    {"denormal_operand", X(0x0000, 1), X(0x7FFE, J), ONE, ONE},
    {"infinite_products_of_both_signs", X(0x7FFF, J), ONE, X(0x7FFF, J), X(0xBFFF, J)},
    {"infinite_times_zero", X(0x7FFF, J), X(0x0000, 0), ONE, ONE},
    {"signalling_nan_and_infinity_times_zero", X(0x7FFF, 0x8000000000000005u), ONE, X(0x7FFF, J), X(0x0000, 0)},
    {"quiet_nan_operand", ONE, ONE, X(0x7FFF, 0xC000000000000005u), ONE},
    {"unnormal_operand", ONE, X(0x3FFF, 0x4000000000000000u), ONE, ONE},
};

class Products : public testing::TestWithParam<ProductsCase> {};

TEST_P(Products, EqualTheOperationsWrittenOutInValueFlagsAndFaults)
{
    const ProductsCase& c = GetParam();
    for (unsigned sticky : {0u, P}) {
        // Named intermediates fix the order, first product, second product, then sum, and so the
        // order of the logged faults that the fused call has to match.
        LoggedRun long_sum = run_logged(
            [&] {
                SoftX87 p = c.a * c.b;
                SoftX87 q = c.c * c.d;
                return p + q;
            },
            sticky);
        LoggedRun sum = run_logged([&] { return sx_sum_of_products(c.a, c.b, c.c, c.d); }, sticky);
        EXPECT_EQ(long_sum, sum) << c.name << " sum, sticky " << sticky << " (written out, then fused)";
        LoggedRun long_difference = run_logged(
            [&] {
                SoftX87 p = c.a * c.b;
                SoftX87 q = c.c * c.d;
                return p - q;
            },
            sticky);
        LoggedRun difference = run_logged([&] { return sx_difference_of_products(c.a, c.b, c.c, c.d); }, sticky);
        EXPECT_EQ(long_difference, difference)
            << c.name << " difference, sticky " << sticky << " (written out, then fused)";
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, Products, testing::ValuesIn(kProducts),
                         [](const testing::TestParamInfo<ProductsCase>& i) { return std::string(i.param.name); });

// ---- The portable 128-by-64 division --------------------------------------------------

TEST(Softx87Division, PortableQuotientAndRemainderAreExact)
{
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200000; ++i) {
        // The random shift gives divisors of every length from 64 bits down to one, where uniform
        // values would nearly all be long.
        uint64_t d = rng() >> (rng() % 64);
        if (d == 0) d = 1;
        // The remainder by d keeps hi below d, the condition for the quotient to fit in 64 bits.
        uint64_t hi = rng() % d, lo = rng();
        // The largest hi allowed. When i is a multiple of 77, lo is all ones as well, the dividend
        // is d * 2^64 - 1, and the quotient must be 2^64 - 1 with remainder d - 1.
        if (i % 7 == 0) hi = d - 1;
        if (i % 11 == 0) lo = ONES;
        uint64_t r;
        uint64_t q = sx_detail::div_128_by_64_portable(hi, lo, d, &r);
        // Multiplies back instead of trusting a second division: q * d + r equal to the dividend
        // with r < d holds for only one pair, so this proves both results.
        sx_detail::U128 back = sx_detail::add_128(sx_detail::mul_64x64(q, d), sx_detail::U128{0, r});
        ASSERT_TRUE(r < d && back.hi == hi && back.lo == lo) << std::hex << hi << ":" << lo << " / " << d;
        uint64_t r2;
        // The general entry point must agree with the portable routine, remainder included.
        ASSERT_EQ(sx_detail::div_128_by_64(hi, lo, d, &r2), q);
        ASSERT_EQ(r2, r);
    }
}

}  // namespace
