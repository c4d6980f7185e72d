// The kernel over the software x87 with its butterflies fused against the same kernel by
// the separate operations alone, on every target: bit for bit and flag for flag, for
// every size, direction and input range, from clear flags and from inexact already
// raised (the fused forms' precondition), and over the timed loop's chain of pairs; the
// share of the butterflies the fused loops take; and the loops' own protocol (the
// precondition, a refused twiddle) on stages the kernel's twiddles never make.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <tuple>

#include <gtest/gtest.h>

#include "kernel/complex_fft_variants.h"
#include "measure/signal_generator.h"
#include "softx87/butterfly_fma.h"
#include "softx87/softx87.h"
#include "tests/support/aligned_samples.h"
#include "tests/support/fma_lanes.h"
#include "tests/support/kernel_inputs.h"
#include "tests/support/kernel_instances.h"

namespace {

const InputRange kRanges[] = {
    {"TestSignal", true, 0, 0, Special::NONE},
    {"Unit", false, 0, 0, Special::NONE},
    {"Wide", false, -20, 20, Special::NONE},
    {"Tiny", false, -100, -90, Special::NONE},          // differences near the shortcuts' edge
    {"FloatSubnormal", false, -149, -120, Special::NONE},
    {"NearFloatMax", false, 120, 127, Special::NONE},   // stores that overflow
    {"Everything", false, -149, 127, Special::NONE},
    {"NaNs", false, -10, 10, Special::NANS},
    // Exact sums and differences, ties, sums whose carry leaves the exponent as it is
    {"PowersOfTwo", false, -3, 3, Special::NONE, 0},
    {"FewBits", false, -4, 4, Special::NONE, 2},
    {"FewBitsWide", false, -40, 40, Special::NONE, 4},
};

// Each case with each lane of the rounding test forced (tests/support/fma_lanes.h).
class FusedKernel : public testing::TestWithParam<std::tuple<TransformCase, SxFmaLaneKind>> {};

TEST_P(FusedKernel, MatchesTheSeparateOperations)
{
    const TransformCase c = std::get<0>(GetParam());
    const ForcedLane lane(std::get<1>(GetParam()));
    const auto n = static_cast<int16_t>(c.n);
    const unsigned seed = transform_case_seed(c);
    AlignedSamples fused(65536);
    AlignedSamples separate(65536);
    for (unsigned flags_before : {0u, SX_INEXACT}) {
        SCOPED_TRACE(flags_before);
        fill_inputs(fused.data, c.n, c.inputs, seed);
        fill_inputs(separate.data, c.n, c.inputs, seed);
        sx_flags = flags_before;
        const int16_t fused_result = complex_fft_software_x87(fused.data, n, c.direction);
        const unsigned fused_flags = sx_flags;
        sx_flags = flags_before;
        const int16_t separate_result = complex_fft_software_x87_separate(separate.data, n, c.direction);
        const unsigned separate_flags = sx_flags;
        ASSERT_EQ(separate_result, fused_result);
        EXPECT_EQ("", first_difference(fused.data, separate.data, c.n));
        EXPECT_EQ(separate_flags, fused_flags);
    }
    sx_flags = 0;
}

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionRangeAndLane, FusedKernel,
                         testing::ValuesIn(with_every_lane(transform_cases(kRanges))),
                         [](const testing::TestParamInfo<std::tuple<TransformCase, SxFmaLaneKind>>& info) {
                             return lane_case_name(info, transform_case_name);
                         });

TEST(FusedKernelChained, StaysBitForBitOverTheTimedLoopsRoundTrips)
{
    for (SxFmaLaneKind kind : forced_lanes()) {
        SCOPED_TRACE(lane_kind_name(kind));
        const ForcedLane lane(kind);
        AlignedSamples fused(65536);
        AlignedSamples separate(65536);
        fill_test_signal(fused.data, 1024);
        fill_test_signal(separate.data, 1024);
        sx_flags = 0;
        for (int pair = 0; pair < 20; ++pair) {
            for (int16_t direction : {FFT_FORWARD, FFT_INVERSE}) {
                complex_fft_software_x87(fused.data, 1024, direction);
                complex_fft_software_x87_separate(separate.data, 1024, direction);
                ASSERT_EQ("", first_difference(fused.data, separate.data, 1024)) << "pair " << pair;
            }
        }
        sx_flags = 0;
    }
}

// The timed loop's pairs from clear flags, counted: the fused loops must take at least
// 99.9 % of the test signal's butterflies (today all of them: where a twiddle's step
// cancels, the separate step's twiddle is taken again), or the separate operations would
// be doing the work and FusedKernel would prove nothing.
TEST(FusedKernelShare, TakesAlmostEveryButterflyOfTheTestSignal)
{
    if (DRAVOLIN_SOFTX87_FUSED == 0) GTEST_SKIP() << "built with the separate operations alone";
    AlignedSamples x(65536);
    fill_test_signal(x.data, 1024);
    sx_flags = 0;
    unsigned long separate = 0;
    unsigned long total = 0;
    for (int pair = 0; pair < 3; ++pair) {
        for (int16_t direction : {FFT_FORWARD, FFT_INVERSE}) {
            unsigned long refused = 0;
            ASSERT_EQ(FFT_OK, complex_fft_software_x87_counted(x.data, 1024, direction, &refused));
            separate += refused;
            total += 512 * 10;
        }
    }
    EXPECT_LE(separate * 1000, total) << separate << " of " << total << " butterflies by the separate operations";
    sx_flags = 0;
}

// The same pairs through the rounding test's lane, where the processor has one: it must
// take all but 3 % of the butterflies (the refused share is printed; 2.6 % today), or
// the fused integer butterfly would be doing the lane's work. What it refuses is nearly
// all in the columns whose twiddle is the recurrence's (2^-65, 1 - 2^-64): there ti * ui
// lies within 2^-64 |ti| of ti, and where ti needs 25 bits, ti is a float rounding
// boundary itself, closer to the sum than the x87's own roundings: no bound decides it.
TEST(FusedKernelShare, TheLaneTakesAlmostEveryButterflyOfTheTestSignal)
{
    if (sx_fma_lane() == nullptr) GTEST_SKIP() << "no lane of the rounding test on this build or processor";
    AlignedSamples x(65536);
    fill_test_signal(x.data, 1024);
    sx_flags = 0;
    unsigned long lane_refused = 0;
    unsigned long total = 0;
    for (int pair = 0; pair < 3; ++pair) {
        for (int16_t direction : {FFT_FORWARD, FFT_INVERSE}) {
            unsigned long separate = 0;
            ASSERT_EQ(FFT_OK, complex_fft_software_x87_counted(x.data, 1024, direction, &separate));
            lane_refused += software_x87_lane_refusals();
            total += 512 * 10;
        }
    }
    std::printf("lane %d refused %lu of %lu butterflies\n", static_cast<int>(sx_fma_lane_kind()), lane_refused, total);
    EXPECT_LE(lane_refused * 100, total * 3) << lane_refused << " of " << total << " butterflies refused by the lane";
    sx_flags = 0;
}

// One stage's columns, run by the fused loops and by the separate ones from the same
// flags: the same bits and flags, and the butterflies the fused loops left to the
// separate operations as many as the case says.
struct StageCase {
    const char* name;
    unsigned count;
    unsigned le;
    double wr, wi;                // the stage twiddle, exact in a double
    uint64_t wr_bits;             // or, where not 0, its significand (exponent wr_exponent)
    uint16_t wr_exponent;
    unsigned flags_before;
    unsigned long separate;       // butterflies left to the separate operations
};

constexpr double kTwoPi = 6.283185307179586;

const StageCase kStageCases[] = {
    // Without inexact raised the fused forms may not run: every butterfly is separate.
    // Powers of two 2^-1 .. 2, whose sums are exact: the k = 0 column leaves inexact as it
    // was, and the twiddled columns raise it (as the fused forms would not).
    {"InexactNotRaisedFirstStage", 64, 64, 0, 0, 0, 0, 0, 32},
    {"InexactNotRaisedLaterStage", 64, 16, 0, 0, 0, 0, 0, 32},
    {"InexactRaisedFirstStage", 64, 64, 0, 0, 0, 0, SX_INEXACT, 0},
    {"InexactRaisedLaterStage", 64, 16, 0, 0, 0, 0, SX_INEXACT, 0},
    // w = (1, 1): w^2 = (0, 2), w^4 = (-4, 0) and w^6 = (0, -8) have a zero part, twiddles
    // the fused butterfly refuses; those columns alone go to the separate operations (in
    // the first stage, each the first of a pair of columns), and the odd ones are fused.
    {"EvenColumnRefusedFirstStage", 16, 16, 1, 1, 0, 0, SX_INEXACT, 3},
    {"ColumnRefusedLaterStage", 64, 16, 1, 1, 0, 0, SX_INEXACT, 12},
    // w = (0.1623..., 0.09375): the real part of w^3 cancels in the step from w^2, the
    // second of a pair of columns: columns 1 and 2 are done, column 3 is separate, and
    // column 4 on is fused again.
    {"OddColumnRefusedFirstStage", 16, 16, 0, 0.09375, 0xa646e17211cbfeb6u, 0x3ffc, SX_INEXACT, 1},
    {"OddColumnRefusedLaterStage", 64, 16, 0, 0.09375, 0xa646e17211cbfeb6u, 0x3ffc, SX_INEXACT, 4},
};

class FusedStageColumns : public testing::TestWithParam<std::tuple<StageCase, SxFmaLaneKind>> {};

TEST_P(FusedStageColumns, MatchTheSeparateLoops)
{
    const StageCase c = std::get<0>(GetParam());
    const ForcedLane lane(std::get<1>(GetParam()));
    SoftX87 wr, wi;
    if (c.wr_bits != 0) {
        wr = sx_from_bits(c.wr_exponent, c.wr_bits);
        wi = sx_from_double(c.wi);
    } else if (c.wr != 0 || c.wi != 0) {
        wr = sx_from_double(c.wr);
        wi = sx_from_double(c.wi);
    } else {  // the stage's own twiddle, cos and sin of 2 pi / le to double precision
        wr = sx_from_double(std::cos(kTwoPi / c.le));
        wi = sx_from_double(-std::sin(kTwoPi / c.le));
    }
    const InputRange unit = c.flags_before == 0 ? InputRange{"PowersOfTwo", false, -1, 1, Special::NONE, 0}
                                                : InputRange{"Unit", false, 0, 0, Special::NONE};
    AlignedSamples fused(65536);
    AlignedSamples separate(65536);
    fill_inputs(fused.data, static_cast<int>(c.count), unit, c.count + c.le);
    fill_inputs(separate.data, static_cast<int>(c.count), unit, c.count + c.le);
    unsigned long refused = 0;
    unsigned long all = 0;
    sx_flags = c.flags_before;
    software_x87_stage_columns(fused.data, c.count, c.le, wr, wi, true, &refused);
    const unsigned fused_flags = sx_flags;
    sx_flags = c.flags_before;
    software_x87_stage_columns(separate.data, c.count, c.le, wr, wi, false, &all);
    const unsigned separate_flags = sx_flags;
    EXPECT_EQ("", first_difference(fused.data, separate.data, static_cast<int>(c.count)));
    EXPECT_EQ(separate_flags, fused_flags);
    EXPECT_EQ(0u, all);  // the separate loops count nothing: only the fused ones refuse
    EXPECT_EQ(c.separate, refused);
    sx_flags = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, FusedStageColumns,
    testing::ValuesIn(with_every_lane(std::vector<StageCase>(std::begin(kStageCases), std::end(kStageCases)))),
    [](const testing::TestParamInfo<std::tuple<StageCase, SxFmaLaneKind>>& info) {
        return lane_case_name(info, [](const testing::TestParamInfo<StageCase>& i) { return std::string(i.param.name); });
    });

}  // namespace
