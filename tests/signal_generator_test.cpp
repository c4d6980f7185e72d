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

TEST(TestRandom, SeedSetsTheWholeStateWithUpperBitsZero)
{
    test_random_state.value = 0xDEADBEEFu;
    test_random_seed(0xFFFFu);
    EXPECT_EQ(0x0000FFFFu, test_random_state.value);
    test_random_next();
    EXPECT_EQ(0xFFFFu * 214013u + 2531011u, test_random_state.value);
}

TEST(TestRandom, SameSeedSameSequence)
{
    std::vector<int16_t> first, second;
    test_random_seed(TEST_SEED);
    for (int i = 0; i < 128; ++i) first.push_back(test_random_next());
    test_random_seed(TEST_SEED);
    for (int i = 0; i < 128; ++i) second.push_back(test_random_next());
    EXPECT_EQ(first, second);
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

const ValueCase kValues[] = {
    {0, -0.5f},
    {32767, 0.5f},
    {41, static_cast<float>(41.0L / 32767.0L - 0.5L)},
    {16383, static_cast<float>(16383.0L / 32767.0L - 0.5L)},
    {16384, static_cast<float>(16384.0L / 32767.0L - 0.5L)},
};

class TestSignalValue : public testing::TestWithParam<ValueCase> {};

TEST_P(TestSignalValue, IsTheDrawScaledAndCentred)
{
    EXPECT_EQ(GetParam().value, test_signal_value(GetParam().draw));
}

INSTANTIATE_TEST_SUITE_P(Draws, TestSignalValue, testing::ValuesIn(kValues));

TEST(TestSignalValue, EveryDrawLiesInRangeAndNoneIsZero)
{
    for (int draw = 0; draw <= 32767; ++draw) {
        const float v = test_signal_value(static_cast<int16_t>(draw));
        ASSERT_GE(v, -0.5f) << draw;
        ASSERT_LE(v, 0.5f) << draw;
        ASSERT_NE(v, 0.0f) << draw;
    }
    EXPECT_GT(test_signal_value(41), -0.5f);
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
