// The test signal: the fixed generator, its components and the fill.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "measure/signal_generator.h"

namespace {

TEST(TestRandom, FirstDrawsAfterSeedingWithOne)
{
    test_random_seed(TEST_SEED);
    const int16_t want[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int16_t draw : want) EXPECT_EQ(draw, test_random_next());
}

// Whatever the state was, seeding replaces all 32 bits of it: the sequence that follows
// depends on the seed alone.
TEST(TestRandom, SeedSetsTheWholeStateWithUpperBitsZero)
{
    std::vector<int16_t> after_junk, after_zero;
    test_random_state.value = 0xDEADBEEFu;
    test_random_seed(0xFFFFu);
    EXPECT_EQ(0x0000FFFFu, test_random_state.value);
    for (int i = 0; i < 8; ++i) after_junk.push_back(test_random_next());
    test_random_state.value = 0;
    test_random_seed(0xFFFFu);
    for (int i = 0; i < 8; ++i) after_zero.push_back(test_random_next());
    EXPECT_EQ(after_zero, after_junk);
}

TEST(TestRandom, DrawsUseFifteenBitsOnly)
{
    test_random_seed(TEST_SEED);
    int16_t largest = 0;
    for (int i = 0; i < 200000; ++i) {
        const int16_t draw = test_random_next();
        ASSERT_GE(draw, 0);
        if (draw > largest) largest = draw;
    }
    EXPECT_EQ(32767, largest);
}

struct ValueCase {
    int16_t draw;
    float value;
};

// Exact floats: the two ends, the first draw after TEST_SEED, the two nearest zero (from
// either side, equal in magnitude) and the two next to the ends.
const ValueCase kValues[] = {
    {0, -0.5f},
    {32767, 0.5f},
    {41, -0x1.feb7fep-2f},
    {16383, -0x1.0002p-16f},
    {16384, 0x1.0002p-16f},
    {1, -0x1.fff8p-2f},
    {32766, 0x1.fff8p-2f},
};

class TestSignalValue : public testing::TestWithParam<ValueCase> {};

TEST_P(TestSignalValue, IsTheDrawScaledAndCentred)
{
    EXPECT_EQ(GetParam().value, test_signal_value(GetParam().draw));
}

INSTANTIATE_TEST_SUITE_P(Draws, TestSignalValue, testing::ValuesIn(kValues));

TEST(TestSignalRange, EveryDrawLiesInRangeAndNoneIsZero)
{
    for (int draw = 0; draw <= 32767; ++draw) {
        const float v = test_signal_value(static_cast<int16_t>(draw));
        ASSERT_GE(v, -0.5f) << draw;
        ASSERT_LE(v, 0.5f) << draw;
        ASSERT_NE(v, 0.0f) << draw;
    }
}

struct FillCase {
    int16_t n;
    unsigned components;  // how many the fill writes
};

// A count of zero or less is no points at all.
const FillCase kFills[] = {
    {1, 2}, {4, 8}, {64, 128}, {1024, 2048}, {0, 0}, {-1, 0}, {-1024, 0}, {INT16_MIN, 0},
};

class FillTestSignal : public testing::TestWithParam<FillCase> {};

TEST_P(FillTestSignal, WritesExactlyTwoNComponentsFromTheSeededSequence)
{
    const FillCase c = GetParam();
    const float untouched = 7.0f;
    // Room for the 65535 points that a negative count read as unsigned would reach.
    std::vector<ComplexSample> buffer(65536, ComplexSample{untouched, untouched});
    test_random_seed(999);  // the fill must seed for itself
    fill_test_signal(buffer.data(), c.n);

    test_random_seed(TEST_SEED);
    for (unsigned i = 0; i < 2u * buffer.size(); ++i) {
        const float want = i < c.components ? test_signal_value(test_random_next()) : untouched;
        ASSERT_EQ(want, sample_component(buffer.data(), i)) << "component " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FillTestSignal, testing::ValuesIn(kFills));

}  // namespace
