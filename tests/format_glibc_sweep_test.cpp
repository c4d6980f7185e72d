// The formatter against glibc's printf, which converts every double exactly: the same text
// for random bit patterns of every exponent, exact ties, powers of ten, the values that
// carry into a new digit, subnormals and the largest doubles. FORMAT_SWEEP=N sets the
// number of random values of the longer families (a longer run than CTest's).
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "format/format.h"

#if defined(__GLIBC__)

namespace {

constexpr size_t TEXT_CAPACITY = 1600;  // %.1100f of a value below 1 and its padding

// glibc's "%*.*e" with the exponent widened to three digits, then padded to width.
std::string glibc_exponent(double value, int width, int precision)
{
    char raw[TEXT_CAPACITY];
    std::snprintf(raw, sizeof raw, "%.*e", precision, value);
    std::string body = raw;
    const size_t e = body.find('e');
    if (e != std::string::npos) {
        std::string digits = body.substr(e + 2);
        while (digits.size() < 3) digits.insert(0, "0");
        body = body.substr(0, e + 2) + digits;
    }
    if (static_cast<int>(body.size()) < width) body.insert(0, width - body.size(), ' ');
    return body;
}

std::string glibc_fixed(double value, int width, int precision)
{
    char raw[TEXT_CAPACITY];
    std::snprintf(raw, sizeof raw, "%*.*f", width, precision, value);
    return raw;
}

struct Conversion {
    const char* name;
    size_t (*ours)(char*, size_t, double, int, int);
    std::string (*glibc)(double, int, int);
};

const Conversion kConversions[] = {
    {"fixed", format_fixed, glibc_fixed},
    {"exponent", format_exponent, glibc_exponent},
};

// Counts the cases and the mismatches; the first few mismatches are reported in full.
struct Tally {
    long cases = 0;
    long mismatches = 0;
};

void check(const Conversion& conversion, Tally* tally, double value, int width, int precision)
{
    char ours[TEXT_CAPACITY];
    const size_t length = conversion.ours(ours, sizeof ours, value, width, precision);
    const std::string expected = conversion.glibc(value, width, precision);
    ++tally->cases;
    if (expected == ours && length == expected.size()) return;
    if (++tally->mismatches <= 10) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        ADD_FAILURE() << conversion.name << " of 0x" << std::hex << bits << std::dec << " (" << value
                      << ") width " << width << " precision " << precision << ": glibc \"" << expected
                      << "\", ours \"" << ours << "\"";
    }
}

// splitmix64: reproducible, and every bit pattern is as likely as any other.
uint64_t next_random(uint64_t* state)
{
    uint64_t z = (*state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

double from_bits(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

long sweep_size(long default_size)
{
    const char* text = std::getenv("FORMAT_SWEEP");
    return text != nullptr && std::atol(text) > 0 ? std::atol(text) : default_size;
}

class AgainstGlibc : public testing::TestWithParam<Conversion> {
protected:
    void TearDown() override
    {
        EXPECT_EQ(0, tally.mismatches) << "of " << tally.cases << " cases";
        std::printf("%s: %ld cases, %ld mismatches\n", GetParam().name, tally.cases, tally.mismatches);
    }
    void expect(double value, int width, int precision) { check(GetParam(), &tally, value, width, precision); }
    Tally tally;
};

// The program's own forms first, then a precision of 0 to 17 and a width of 0 to 24.
TEST_P(AgainstGlibc, RandomBitPatterns)
{
    uint64_t state = 1;
    const long n = sweep_size(100000);
    for (long i = 0; i < n; ++i) {
        const double value = from_bits(next_random(&state));
        const uint64_t shape = next_random(&state);
        expect(value, 10, 2);
        expect(value, 8, 3);
        expect(value, static_cast<int>(shape % 25), static_cast<int>((shape >> 8) % 18));
    }
}

// Values of the program's range: a figure or a time of 1e-9 to 1e6, at random exponents
// within it and random significands.
TEST_P(AgainstGlibc, RandomValuesOfTheProgramsRange)
{
    uint64_t state = 2;
    const long n = sweep_size(100000);
    for (long i = 0; i < n; ++i) {
        const uint64_t r = next_random(&state);
        const uint64_t biased = 1023 - 30 + (r >> 52) % 50;
        const double value = from_bits((biased << 52) | (r & 0xFFFFFFFFFFFFFu));
        expect(value, 8, 3);
        expect(value, 6, 3);
        expect(value, 10, 2);
        expect(-value, 0, static_cast<int>((r >> 40) % 12));
    }
}

// Every dyadic value with a short significand ends in a 5 and is a tie at the precision
// one digit short of its expansion, for %e as for %f: (2k+1) / 2^q at every precision up
// to past its length, with its neighbours, which are not ties.
TEST_P(AgainstGlibc, ExactTiesAndTheirNeighbours)
{
    uint64_t state = 3;
    const long n = sweep_size(100000) / 40;
    for (long i = 0; i < n; ++i) {
        const uint64_t r = next_random(&state);
        const int bits = 1 + static_cast<int>(r % 24);
        const uint64_t odd = ((r >> 8) & ((uint64_t{1} << bits) - 1)) | 1;
        const int shift = static_cast<int>((r >> 40) % 80) - 40;
        const double value = std::ldexp(static_cast<double>(odd), shift);
        for (int precision = 0; precision <= 12; ++precision) {
            expect(value, 0, precision);
            expect(-value, 0, precision);
        }
        expect(std::nextafter(value, 0.0), 0, static_cast<int>((r >> 48) % 12));
        expect(std::nextafter(value, HUGE_VAL), 0, static_cast<int>((r >> 52) % 12));
    }
    // The ties of %.3f: 0.0625, 0.1875, ... (odd sixteenths).
    for (int k = 1; k < 200; k += 2) expect(k / 16.0, 8, 3);
}

// 10^k for every decimal exponent of a double, and three neighbours on either side.
TEST_P(AgainstGlibc, PowersOfTen)
{
    for (int k = -325; k <= 308; ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        double value = std::strtod(text, nullptr);
        for (int step = 0; step < 3; ++step) value = std::nextafter(value, 0.0);
        for (int step = 0; step < 7; ++step, value = std::nextafter(value, HUGE_VAL)) {
            for (int precision : {0, 1, 2, 3, 6, 10, 16, 17, 20}) expect(value, 10, precision);
        }
    }
}

// Values just below a carry into a new leading digit or a new decimal (9.9995 at %.3f,
// 9.995 at %.2e) and their neighbours, at the precisions where they carry and around.
TEST_P(AgainstGlibc, CarriesAcrossADigitBoundary)
{
    const char* kNearCarries[] = {"9.9995", "999.9995", "0.9995", "99.995", "9.995", "0.0995",
                                  "9999.5", "0.5", "1.5", "2.5", "99999.9995", "0.00099995",
                                  "9.9999999999999995", "1e23", "8.5", "0.05", "0.95", "999999.5"};
    for (const char* text : kNearCarries) {
        double value = std::strtod(text, nullptr);
        for (int step = 0; step < 5; ++step) value = std::nextafter(value, 0.0);
        for (int step = 0; step < 11; ++step, value = std::nextafter(value, HUGE_VAL)) {
            for (int precision = 0; precision <= 18; ++precision) {
                expect(value, 8, precision);
                expect(-value, 0, precision);
            }
        }
    }
}

// Subnormals at random, and the extremes of the format at full length: every digit of
// their exact expansions.
TEST_P(AgainstGlibc, SubnormalsAndTheExtremes)
{
    uint64_t state = 4;
    const long n = sweep_size(100000) / 10;
    for (long i = 0; i < n; ++i) {
        const uint64_t r = next_random(&state);
        const double value = from_bits(r & 0x800FFFFFFFFFFFFFu);  // biased exponent 0
        expect(value, 10, 2);
        expect(value, 0, static_cast<int>((r >> 52) % 18));
    }
    const double kExtremes[] = {DBL_MAX, std::nextafter(DBL_MAX, 0.0), DBL_MIN, std::nextafter(DBL_MIN, 0.0),
                                std::nextafter(DBL_MIN, 1.0), std::numeric_limits<double>::denorm_min(),
                                2 * std::numeric_limits<double>::denorm_min(), from_bits(0x001FFFFFFFFFFFFFu),
                                from_bits(0x000FFFFFFFFFFFFFu), 1.0, 0.1, 1.0 / 3.0};
    for (double value : kExtremes) {
        for (int precision : {0, 2, 3, 17, 40, 340, 760, 770, 1100}) {
            expect(value, 10, precision);
            expect(-value, 0, precision);
        }
    }
}

// Zeros, infinities and NaNs, in fields narrower and wider than their text.
TEST_P(AgainstGlibc, ZerosInfinitiesAndNans)
{
    const double kValues[] = {0.0, -0.0, HUGE_VAL, -HUGE_VAL, std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(), from_bits(0x7FF0000000000001u),
                              from_bits(0xFFF8000000000001u)};
    for (double value : kValues) {
        for (int width = 0; width <= 12; ++width) {
            for (int precision : {0, 1, 2, 3, 8}) expect(value, width, precision);
        }
    }
}

// A float is written as printf writes its double: random float bit patterns of every
// exponent, at the program's "%8.3f" and at a random precision and width.
TEST(FloatAgainstGlibc, RandomBitPatterns)
{
    uint64_t state = 5;
    const long n = sweep_size(100000);
    long mismatches = 0;
    for (long i = 0; i < n; ++i) {
        const uint64_t r = next_random(&state);
        const uint32_t bits = static_cast<uint32_t>(r);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        const int width = i % 2 == 0 ? 8 : static_cast<int>((r >> 32) % 20);
        const int precision = i % 2 == 0 ? 3 : static_cast<int>((r >> 40) % 60);
        char ours[TEXT_CAPACITY];
        FormatText text = format_start(ours, sizeof ours);
        format_append_fixed_float(&text, value, width, precision);
        // RISC-V widens a NaN float to the canonical NaN, without its sign; every other
        // target keeps the sign, which is what a float's text shows.
        const double widened = std::copysign(static_cast<double>(value), std::signbit(value) ? -1.0 : 1.0);
        const std::string expected = glibc_fixed(widened, width, precision);
        if (expected != ours && ++mismatches <= 10) {
            ADD_FAILURE() << "float 0x" << std::hex << bits << std::dec << " width " << width << " precision "
                          << precision << ": glibc \"" << expected << "\", ours \"" << ours << "\"";
        }
    }
    EXPECT_EQ(0, mismatches) << "of " << n << " cases";
}

INSTANTIATE_TEST_SUITE_P(Conversions, AgainstGlibc, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<Conversion>& info) { return std::string(info.param.name); });

}  // namespace

#endif  // __GLIBC__
