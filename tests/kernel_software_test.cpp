// The kernel on the software x87 against the kernel on the hardware one, bit for bit.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "measure/signal_generator.h"
#include "softx87/softx87.h"
#include "tests/support/aligned_samples.h"
#include "tests/support/kernel_inputs.h"
#include "tests/support/kernel_instances.h"

#if DRAVOLIN_LONG_DOUBLE_IS_X87

namespace {

const InputRange kRanges[] = {
    {"TestSignal", true, 0, 0, Special::NONE},
    {"Unit", false, 0, 0, Special::NONE},                // +-1 .. 2
    {"Million", false, 19, 20, Special::NONE},           // about 1e6
    {"Tiny", false, -67, -66, Special::NONE},            // about 1e-20
    {"FloatSubnormal", false, -149, -127, Special::NONE},
    {"NearFloatMax", false, 124, 127, Special::NONE},    // overflows on the first sums: infinities and NaNs
    {"Everything", false, -149, 127, Special::NONE},
    {"Infinities", false, -10, 10, Special::INFINITIES},
    {"NaNs", false, -10, 10, Special::NANS},
};

// The six exception flags, numbered as the x87 numbers them (MXCSR numbers them alike).
constexpr unsigned ALL_FLAGS = 0x3F;

void clear_hardware_flags()
{
    __asm__ volatile("fnclex");
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr &= ~ALL_FLAGS;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

// What the hardware raised since the last clearing: the x87's status word and MXCSR,
// since the compiler may have put a float step on either unit.
unsigned hardware_flags()
{
    uint16_t sw;
    uint32_t mxcsr;
    __asm__ volatile("fnstsw %0" : "=m"(sw));
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    return (sw | mxcsr) & ALL_FLAGS;
}

// The kernel on the hardware x87, and on 32-bit x86 also its instances for processors
// with and without SSE2, whose float steps run on SSE in one (infinities and NaNs are
// among the ranges).
const std::vector<KernelInstance> kHardwareInstances =
    kernel_instances([](const KernelInstance& i) { return i.hardware && i.fft != &complex_fft; });

class SoftwareKernel : public testing::TestWithParam<TransformCase> {};

TEST_P(SoftwareKernel, MatchesTheHardwareKernel)
{
    const TransformCase c = GetParam();
    const auto n = static_cast<int16_t>(c.n);
    const unsigned seed = transform_case_seed(c);
    AlignedSamples soft_block(65536);
    fill_inputs(soft_block.data, c.n, c.inputs, seed);
    // The software kernel's flags are the software x87's and the host's: the inverse's
    // scaling by 1/n is a float product in both kernels (see complex_fft_generic.h).
    sx_flags = 0;
    clear_hardware_flags();
    const int16_t soft_result = complex_fft_software_x87(soft_block.data, n, c.direction);
    const unsigned soft_flags = sx_flags | hardware_flags();
    AlignedSamples hard_block(65536);
    for (const KernelInstance& hardware : kHardwareInstances) {
        SCOPED_TRACE(hardware.name);
        fill_inputs(hard_block.data, c.n, c.inputs, seed);
        clear_hardware_flags();
        const int16_t hard_result = hardware.fft(hard_block.data, n, c.direction);
        const unsigned hard_flags = hardware_flags();
        ASSERT_EQ(hard_result, soft_result);
        EXPECT_EQ("", first_difference(soft_block.data, hard_block.data, c.n));
        EXPECT_EQ(hard_flags, soft_flags);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionAndRange, SoftwareKernel, testing::ValuesIn(transform_cases(kRanges)),
                         transform_case_name);

// The timed loop's pattern: each call's outputs are the next call's inputs.
TEST(SoftwareKernelChained, StaysBitForBitOverTheTimedLoopsRoundTrips)
{
    for (const KernelInstance& hardware : kHardwareInstances) {
        SCOPED_TRACE(hardware.name);
        AlignedSamples soft_block(65536);
        AlignedSamples hard_block(65536);
        fill_test_signal(hard_block.data, 1024);
        fill_test_signal(soft_block.data, 1024);
        for (int pair = 0; pair < 20; ++pair) {
            for (int16_t direction : {FFT_FORWARD, FFT_INVERSE}) {
                hardware.fft(hard_block.data, 1024, direction);
                complex_fft_software_x87(soft_block.data, 1024, direction);
                ASSERT_EQ("", first_difference(soft_block.data, hard_block.data, 1024)) << "pair " << pair;
            }
        }
    }
}

}  // namespace

#endif
