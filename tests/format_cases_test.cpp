// The formatter on known cases, with glibc's texts written out: they hold on every target,
// whatever its C library (MinGW's included).
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "format/format.h"

namespace {

// Drives the formatter through tables of known values and compares both the characters written and
// the length reported. Rows for doubles reach expect_text through parameterized suites, which hand
// it the fixed or the exponent function; integer rows go through a FormatText, which carries the
// buffer and the running length from one append to the next. The closing test chains several
// appends in one buffer and repeats them at smaller sizes, so that each cut text can be checked as
// a prefix of the full one.
struct NumberCase {
    double value;
    // A minimum, filled with spaces on the left: longer text is kept whole, so 12345.678 at width
    // 1 and precision 2 still gives "12345.68".
    int width;
    int precision;
    // Its length is also the expected return value, so padding counts and the terminator does not.
    const char* text;
};

const double kTrueMin = std::numeric_limits<double>::denorm_min();
// Rows negate it to set the sign bit, which the text must show as "-nan".
const double kNan = std::numeric_limits<double>::quiet_NaN();

// "%<width>.<precision>f"
const NumberCase kFixed[] = {
    // Exact ties go to the even neighbour; the exact binary value decides the others.
    {0.0625, 0, 3, "0.062"},
    {0.1875, 0, 3, "0.188"},
    {-0.0625, 6, 3, "-0.062"},
    {2.5, 0, 0, "2"},
    {3.5, 0, 0, "4"},
    {0.5, 0, 0, "0"},
    {1.5, 0, 0, "2"},
    {9.9995, 8, 3, "   9.999"},  // just below the tie
    {std::nextafter(9.9995, 10.0), 8, 3, "  10.000"},
    {999.9995, 8, 3, "1000.000"},  // just above it
    {std::nextafter(999.9995, 0.0), 8, 3, " 999.999"},
    {0.9995, 6, 3, " 1.000"},
    {std::nextafter(0.9995, 0.0), 6, 3, " 0.999"},
    // Signs and zeros.
    {0.0, 8, 3, "   0.000"},
    {-0.0, 8, 3, "  -0.000"},
    {-0.0001, 6, 3, "-0.000"},
    {2.2e-5, 6, 3, " 0.000"},
    {-1e-7, 0, 6, "-0.000000"},
    {5e-7, 0, 6, "0.000000"},
    // The program's figures, and fields narrower than their text.
    {3246.214, 8, 3, "3246.214"},
    {static_cast<double>(2.17092f), 8, 3, "   2.171"},
    {123456.5, 8, 3, "123456.500"},
    {12345.678, 1, 2, "12345.68"},
    {2.0 / 3, 0, 0, "1"},
    // Long expansions, exact to the last digit.
    {1e22, 0, 0, "10000000000000000000000"},
    {1e23, 0, 0, "99999999999999991611392"},
    {0.1, 0, 30, "0.100000000000000005551115123126"},
    {1.0 / 3, 0, 17, "0.33333333333333331"},
    {kTrueMin, 8, 3, "   0.000"},
    {DBL_MIN, 0, 20, "0.00000000000000000000"},
    // What has no digits, padded as numbers are.
    {HUGE_VAL, 8, 3, "     inf"},
    {-HUGE_VAL, 8, 3, "    -inf"},
    {kNan, 8, 3, "     nan"},
    {-kNan, 6, 3, "  -nan"},
    {HUGE_VAL, 0, 3, "inf"},
    {-kNan, 2, 3, "-nan"},
};

// "%<width>.<precision>e" with a three-digit exponent.
const NumberCase kExponent[] = {
    {2.26e-6, 10, 2, " 2.26e-006"},
    {0.125, 0, 1, "1.2e-001"},  // ties to even
    {0.375, 0, 1, "3.8e-001"},
    {125.0, 0, 1, "1.2e+002"},
    {135.0, 0, 1, "1.4e+002"},
    {9.5, 0, 0, "1e+001"},
    {8.5, 0, 0, "8e+000"},
    {9.995, 10, 2, " 9.99e+000"},  // just below the tie
    {std::nextafter(9.995, 10.0), 10, 2, " 1.00e+001"},
    {9.996, 10, 2, " 1.00e+001"},
    {DBL_MAX, 10, 2, " 1.80e+308"},
    {DBL_MAX, 0, 20, "1.79769313486231570815e+308"},
    {DBL_MIN, 10, 2, " 2.23e-308"},
    {kTrueMin, 10, 2, " 4.94e-324"},
    {kTrueMin, 0, 16, "4.9406564584124654e-324"},
    {0.0, 10, 2, " 0.00e+000"},
    {-0.0, 10, 2, "-0.00e+000"},
    {1.0, 0, 0, "1e+000"},
    {-2.5e-7, 10, 2, "-2.50e-007"},
    {1e100, 10, 2, " 1.00e+100"},
    {1e-5, 0, 3, "1.000e-005"},
    {123456789.0, 4, 2, "1.23e+008"},
    {HUGE_VAL, 10, 2, "       inf"},
    {-HUGE_VAL, 10, 2, "      -inf"},
    {kNan, 10, 2, "       nan"},
    {-kNan, 10, 2, "      -nan"},
    {kNan, 1, 2, "nan"},
};

// Both double formatters share this signature, so one check serves both tables.
void expect_text(size_t (*format)(char*, size_t, double, int, int), const NumberCase& c)
{
    // The longest row, 0.1 to 30 decimals, takes 32 characters, so no row is cut here. A longer
    // row needs a larger buffer.
    char out[64];
    const size_t length = format(out, sizeof out, c.value, c.width, c.precision);
    EXPECT_STREQ(c.text, out) << c.value << " width " << c.width << " precision " << c.precision;
    EXPECT_EQ(std::strlen(c.text), length);
}

class FixedTexts : public testing::TestWithParam<NumberCase> {};
class ExponentTexts : public testing::TestWithParam<NumberCase> {};

TEST_P(FixedTexts, AreGlibcs)
{
    expect_text(format_fixed, GetParam());
}

TEST_P(ExponentTexts, AreGlibcsWithThreeExponentDigits)
{
    expect_text(format_exponent, GetParam());
}

// Tests are numbered by row from 0, so inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Values, FixedTexts, testing::ValuesIn(kFixed));
INSTANTIATE_TEST_SUITE_P(Values, ExponentTexts, testing::ValuesIn(kExponent));

struct IntCase {
    int32_t value;
    int width;
    const char* text;
};

// INT32_MIN has no positive counterpart in 32 bits, so its digits can't come from a plain
// negation. The sign counts towards the width: -42 in 5 gets two spaces.
const IntCase kInts[] = {
    {0, 0, "0"},        {3, 0, "3"},          {-1, 0, "-1"},      {32767, 0, "32767"},
    {-32768, 0, "-32768"}, {INT32_MAX, 0, "2147483647"}, {INT32_MIN, 0, "-2147483648"},
    {42, 5, "   42"},   {-42, 5, "  -42"},    {12345, 3, "12345"},
};

class IntTexts : public testing::TestWithParam<IntCase> {};

TEST_P(IntTexts, AreDecimal)
{
    char out[32];
    FormatText text = format_start(out, sizeof out);
    format_append_int(&text, GetParam().value, GetParam().width);
    // The buffer is read with no closing call, so an append must leave it terminated.
    EXPECT_STREQ(GetParam().text, out);
    EXPECT_EQ(std::strlen(GetParam().text), text.length);
}

INSTANTIATE_TEST_SUITE_P(Values, IntTexts, testing::ValuesIn(kInts));

TEST(FormatUnsigned, WritesEveryThirtyTwoBitValue)
{
    char out[32];
    FormatText text = format_start(out, sizeof out);
    // Ten digits in a field of 12 give two spaces; read as signed, the same bits would print as
    // -1.
    format_append_unsigned(&text, UINT32_MAX, 12);
    format_append(&text, "|");
    // Zero must still produce one digit, even with no width.
    format_append_unsigned(&text, 0, 0);
    EXPECT_STREQ("  4294967295|0", out);
}

// Pieces appended one after another, cut where the buffer ends and always terminated.
TEST(FormatText, JoinsPiecesAndCutsThemToTheBuffer)
{
    const auto build = [](char* out, size_t size) {
        FormatText text = format_start(out, size);
        format_append(&text, "rc=");
        format_append_int(&text, -7, 3);
        format_append(&text, " t=");
        format_append_fixed(&text, 0.5, 6, 3);
        format_append(&text, " e=");
        format_append_exponent(&text, 1500.0, 0, 1);
        // The count of characters kept, not of those the pieces would need.
        return text.length;
    };
    char full[64];
    EXPECT_EQ(std::strlen("rc= -7 t= 0.500 e=1.5e+003"), build(full, sizeof full));
    EXPECT_STREQ("rc= -7 t= 0.500 e=1.5e+003", full);

    // The full text has 26 characters, so sizes up to 26 cut it, some inside a number: size 12
    // keeps "rc= -7 t= 0". Larger sizes keep it all.
    for (size_t size = 1; size < sizeof full; ++size) {
        char out[64];
        // A known filler makes a stray write or a missing terminator visible.
        std::memset(out, 'x', sizeof out);
        const size_t length = build(out, size);
        // One byte is reserved for the terminator, so size 1 leaves an empty string.
        const size_t kept = std::min(size - 1, std::strlen(full));
        EXPECT_EQ(kept, length) << "size " << size;
        EXPECT_EQ(std::string(full, kept), out) << "size " << size;
        // The index stays inside out because size stops at 63.
        EXPECT_EQ('x', out[size]) << "written past the buffer of " << size;
    }

    char untouched = 'x';
    // With size 0 there is no room even for the terminator, so nothing may be written.
    EXPECT_EQ(0u, build(&untouched, 0));
    EXPECT_EQ('x', untouched);
}

}  // namespace
