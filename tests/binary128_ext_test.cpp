// The binary128 type's functions that work on its bits (pi, the absolute value), on
// either byte order: the benchmarks' binary128 kernel rests on them.
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bench/binary128_ext.h"

namespace {

#if DRAVOLIN_HAVE_BINARY128

// The sixteen bytes in hex, most significant first whatever the byte order: the high
// half is the one that holds 1.0's sign and exponent.
std::string bits_of(Binary128 value)
{
    uint64_t halves[2];
    std::memcpy(halves, &value, sizeof halves);
    const Binary128 one = 1;
    uint64_t one_halves[2];
    std::memcpy(one_halves, &one, sizeof one_halves);
    const int high = one_halves[0] == 0 ? 1 : 0;
    char text[40];
    std::snprintf(text, sizeof text, "%016llx:%016llx", static_cast<unsigned long long>(halves[high]),
                  static_cast<unsigned long long>(halves[1 - high]));
    return text;
}

// Pi rounded to binary128 as the exact sum of three doubles, its 113 bits in 53 + 53 + 7:
// an independent way to the same value, which no byte order touches.
Binary128 pi_from_doubles()
{
    return static_cast<Binary128>(0x1.921fb54442d18p+1) + static_cast<Binary128>(0x1.1a62633145c06p-53) +
           static_cast<Binary128>(0x1.cp-106);
}

TEST(Binary128Ext, PiIsPiRoundedTo113Bits)
{
    EXPECT_EQ(bits_of(ext_pi<Binary128>()), bits_of(pi_from_doubles()));
    EXPECT_EQ(bits_of(ext_pi<Binary128>()), "4000921fb54442d1:8469898cc51701b8");
}

struct AbsCase {
    const char* name;
    Binary128 value;
    Binary128 magnitude;
};

const AbsCase kAbsCases[] = {
    {"negative", -1.5, 1.5},
    {"positive", 1.5, 1.5},
    {"negative_zero", -0.0, 0.0},
    {"negative_pi", -pi_from_doubles(), pi_from_doubles()},
    {"negative_beyond_double", static_cast<Binary128>(-DBL_MAX) * 4, static_cast<Binary128>(DBL_MAX) * 4},
    {"negative_low_bits_only", -static_cast<Binary128>(0x1.cp-106) - 1, static_cast<Binary128>(0x1.cp-106) + 1},
};

class Binary128AbsTest : public testing::TestWithParam<AbsCase> {};

TEST_P(Binary128AbsTest, ClearsTheSignAndNothingElse)
{
    const AbsCase& c = GetParam();
    EXPECT_EQ(bits_of(ext_abs(c.value)), bits_of(c.magnitude));
}

INSTANTIATE_TEST_SUITE_P(Values, Binary128AbsTest, testing::ValuesIn(kAbsCases),
                         [](const testing::TestParamInfo<AbsCase>& info) { return std::string(info.param.name); });

#else

TEST(Binary128Ext, Unavailable)
{
    GTEST_SKIP() << "no binary128 type here: long double is not binary128 and __float128 with "
                    "libquadmath was not found";
}

#endif

}  // namespace
