// The exponent formatter and the two messages that carry numbers.
#include <string>

#include <gtest/gtest.h>

#include "format/format.h"
#include "driver/messages.h"

namespace {

// Compares formatted text character for character with literal strings, first for the exponent
// formatter alone, then for the accuracy and speed messages. Tables drive the formatter and speed
// checks, while short buffers and the accuracy line have tests of their own. Padding counts too,
// so a changed column width fails even when the digits are right.
struct ExponentCase {
    double value;
    const char* text;  // as "%10.2e" with a three-digit exponent
};

const ExponentCase kExponents[] = {
    {2.26e-06, " 2.26e-006"},
    {1e-4, " 1.00e-004"},
    {9.996e-5, " 1.00e-004"},  // the digits round up into the next decade
    {1e+100, " 1.00e+100"},
    {0.0, " 0.00e+000"},
    {1.5, " 1.50e+000"},
    {1e-300, " 1.00e-300"},
    {-2.5e-7, "-2.50e-007"},
};

class FormatExponent : public testing::TestWithParam<ExponentCase> {};

TEST_P(FormatExponent, WritesThreeExponentDigitsInTenColumns)
{
    char out[32];
    const size_t length = format_exponent(out, sizeof out, GetParam().value, 10, 2);
    EXPECT_STREQ(GetParam().text, out);
    // The returned length leaves out the terminating null: 10 for each case here, whether the
    // first column holds a space or a minus sign.
    EXPECT_EQ(std::string(GetParam().text).size(), length);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatExponent, testing::ValuesIn(kExponents));

TEST(FormatExponentBuffer, CutsToTheGivenSize)
{
    char out[6];
    // Six bytes hold five characters and the null, and the result is the 5 written, not the 10
    // that the full text needs.
    EXPECT_EQ(5u, format_exponent(out, sizeof out, 2.26e-6, 10, 2));
    EXPECT_STREQ(" 2.26", out);
}

TEST(Messages, AccuracyErrorStandsOnALineOfItsOwn)
{
    char out[MESSAGE_CAPACITY];
    format_accuracy_error(out, sizeof out, 2.26e-06, 0);
    EXPECT_STREQ("\nAccuracy error= 2.26e-006 is abnormal, indicates possible malfunction, rc=0\n", out);
    format_accuracy_error(out, sizeof out, 1.0, 3);
    EXPECT_STREQ("\nAccuracy error= 1.00e+000 is abnormal, indicates possible malfunction, rc=3\n", out);
}

struct SpeedCase {
    float speed;
    double time_per_fft;
    const char* text;
};

// Speed fills at least eight columns and time six, both with three decimals: 2.17092 becomes three
// spaces and 2.171. A longer number widens its field instead of being cut, as 123456.500 does with
// ten characters, and 2.2e-5 seconds rounds to 0.000.
const SpeedCase kSpeeds[] = {
    {2.17092f, 0.025, "SPEED:   2.171 DRAVOLINS.  Time for 1024 point complex FFT: 0.025 seconds.\n"},
    {2385.125f, 2.2e-5, "SPEED:2385.125 DRAVOLINS.  Time for 1024 point complex FFT: 0.000 seconds.\n"},
    {0.0217092f, 2.5, "SPEED:   0.022 DRAVOLINS.  Time for 1024 point complex FFT: 2.500 seconds.\n"},
    {123456.5f, 12.5, "SPEED:123456.500 DRAVOLINS.  Time for 1024 point complex FFT:12.500 seconds.\n"},
};

class SpeedMessage : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedMessage, IsTheResultLine)
{
    char out[MESSAGE_CAPACITY];
    format_speed_result(out, sizeof out, GetParam().speed, GetParam().time_per_fft);
    EXPECT_STREQ(GetParam().text, out);
}

INSTANTIATE_TEST_SUITE_P(Figures, SpeedMessage, testing::ValuesIn(kSpeeds));

}  // namespace
