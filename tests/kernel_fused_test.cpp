// The kernel over the software x87 with its butterflies fused against the same kernel by
// the separate operations alone, on every target: bit for bit and flag for flag, for
// every size, direction and input range, from clear flags and from inexact already
// raised (the fused forms' precondition), and over the timed loop's chain of pairs.
#include <cstdint>

#include <gtest/gtest.h>

#include "kernel/complex_fft_variants.h"
#include "measure/signal_generator.h"
#include "softx87/softx87.h"
#include "tests/support/aligned_samples.h"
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
};

class FusedKernel : public testing::TestWithParam<TransformCase> {};

TEST_P(FusedKernel, MatchesTheSeparateOperations)
{
    const TransformCase c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionAndRange, FusedKernel, testing::ValuesIn(transform_cases(kRanges)),
                         transform_case_name);

TEST(FusedKernelChained, StaysBitForBitOverTheTimedLoopsRoundTrips)
{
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

}  // namespace
