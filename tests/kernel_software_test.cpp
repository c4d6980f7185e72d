// The kernel on the software x87 against the kernel on the hardware one, bit for bit and
// flag for flag, denormal excepted where a float step on SSE takes a NaN and a subnormal.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "measure/signal_generator.h"
#include "softx87/softx87.h"
#include "tests/support/aligned_samples.h"
#include "tests/support/fma_lanes.h"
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

// Each case with each lane of the software x87's rounding test forced.
class SoftwareKernel : public testing::TestWithParam<std::tuple<TransformCase, SxFmaLaneKind>> {};

TEST_P(SoftwareKernel, MatchesTheHardwareKernel)
{
    const TransformCase c = std::get<0>(GetParam());
    const ForcedLane lane(std::get<1>(GetParam()));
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

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionRangeAndLane, SoftwareKernel,
                         testing::ValuesIn(with_every_lane(transform_cases(kRanges))),
                         [](const testing::TestParamInfo<std::tuple<TransformCase, SxFmaLaneKind>>& info) {
                             return lane_case_name(info, transform_case_name);
                         });

// The one flag the kernels' float steps may raise differently: denormal. The x87 raises
// it when it loads a subnormal float, whatever the other operand; SSE, where a float sum
// or difference ran there (every hardware instance on x86-64, the SSE2 one on 32-bit
// x86), does not when the other operand is a NaN, which takes precedence. The software
// x87 raises it as the x87 does. Denormal is masked, so nothing the program reports
// depends on it; the table above has no NaN meeting a subnormal, and is held flag for
// flag. Here n = 4 forward: the subnormal 0x00000001 meets the NaN 0x7fc00000 in the
// k = 0 column's float sum and difference, and nothing else.
bool float_steps_on_sse(const KernelInstance& instance)
{
#if DRAVOLIN_KERNEL_SSE2_CLONE
    if (instance.fft == &complex_fft_sse2) return true;
#endif
#if defined(__SSE_MATH__)
    return instance.hardware;
#else
    return false;
#endif
}

TEST(SoftwareKernelDenormal, IsLeftOutWhereAnSseFloatStepTakesANaNAndASubnormal)
{
    const auto fill = [](ComplexSample* x) {
        const uint32_t subnormal = 0x00000001u, nan = 0x7fc00000u;
        for (int k = 0; k < 4; ++k) x[k] = ComplexSample{0.0f, 0.0f};
        std::memcpy(&x[0].re, &subnormal, sizeof subnormal);
        std::memcpy(&x[2].re, &nan, sizeof nan);
    };
    AlignedSamples soft(65536);
    fill(soft.data);
    sx_flags = 0;
    clear_hardware_flags();
    ASSERT_EQ(FFT_OK, complex_fft_software_x87(soft.data, 4, FFT_FORWARD));
    EXPECT_EQ(SX_INEXACT | SX_DENORMAL, sx_flags | hardware_flags());
    sx_flags = 0;
    for (const KernelInstance& hardware : kHardwareInstances) {
        SCOPED_TRACE(hardware.name);
        AlignedSamples hard(65536);
        fill(hard.data);
        clear_hardware_flags();
        ASSERT_EQ(FFT_OK, hardware.fft(hard.data, 4, FFT_FORWARD));
        const unsigned flags = hardware_flags();
        EXPECT_EQ("", first_difference(soft.data, hard.data, 4));
        EXPECT_EQ(float_steps_on_sse(hardware) ? SX_INEXACT : SX_INEXACT | SX_DENORMAL, flags);
    }
}

// The timed loop's pattern: each call's outputs are the next call's inputs.
TEST(SoftwareKernelChained, StaysBitForBitOverTheTimedLoopsRoundTrips)
{
    for (SxFmaLaneKind kind : forced_lanes()) {
        const ForcedLane lane(kind);
        for (const KernelInstance& hardware : kHardwareInstances) {
            SCOPED_TRACE(std::string(hardware.name) + " " + lane_kind_name(kind));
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
}

}  // namespace

#endif
