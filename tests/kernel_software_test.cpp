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
#include "tests/support/kernel_instances.h"

#if DRAVOLIN_LONG_DOUBLE_IS_X87

namespace {

// How one input array is filled: the test signal, or random signs and significands
// over magnitudes 2^min .. 2^max, uniform in the exponent.
struct Range {
    const char* name;
    bool test_signal;
    int min_exponent;
    int max_exponent;
};

const Range kRanges[] = {
    {"TestSignal", true, 0, 0},
    {"Unit", false, 0, 0},                // +-1 .. 2
    {"Million", false, 19, 20},           // about 1e6
    {"Tiny", false, -67, -66},            // about 1e-20
    {"FloatSubnormal", false, -149, -127},
    {"NearFloatMax", false, 124, 127},    // overflows on the first sums: infinities and NaNs
    {"Everything", false, -149, 127},
};

struct SoftCase {
    int n;
    int16_t direction;
    Range range;
};

std::vector<SoftCase> soft_cases()
{
    std::vector<SoftCase> cases;
    for (int n = 4; n <= 8192; n *= 2) {
        for (int16_t direction : {int16_t{1}, int16_t{-1}, int16_t{0}, int16_t{2}}) {
            for (const Range& range : kRanges) cases.push_back({n, direction, range});
        }
    }
    return cases;
}

void fill(ComplexSample* x, int n, const Range& range, unsigned seed)
{
    if (range.test_signal) {
        fill_test_signal(x, static_cast<int16_t>(n));
        return;
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> exponent(range.min_exponent, range.max_exponent);
    std::uniform_int_distribution<uint32_t> significand(0, (1u << 23) - 1);
    for (unsigned c = 0; c < 2u * n; ++c) {
        // Built from its fields, so that every exponent in the range occurs, subnormals
        // (below 2^-126) as often as the others.
        const int e = exponent(random);
        const uint32_t fraction = significand(random);
        const uint32_t bits = e >= -126 ? static_cast<uint32_t>(e + 127) << 23 | fraction
                                        : (fraction | 1u << 23) >> (-126 - e);
        const uint32_t sign = (random() & 1u) << 31;
        float v;
        const uint32_t signed_bits = bits | sign;
        std::memcpy(&v, &signed_bits, sizeof v);
        sample_component(x, c) = v;
    }
}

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

class SoftwareKernel : public testing::TestWithParam<SoftCase> {};

TEST_P(SoftwareKernel, MatchesTheHardwareKernel)
{
    const SoftCase c = GetParam();
    const auto n = static_cast<int16_t>(c.n);
    const unsigned seed = static_cast<unsigned>(c.n * 5 + c.direction);
    AlignedSamples soft_block(65536);
    fill(soft_block.data, c.n, c.range, seed);
    // The software kernel's flags are the software x87's and the host's: the inverse's
    // scaling by 1/n is a float product in both kernels (see complex_fft_generic.h).
    sx_flags = 0;
    clear_hardware_flags();
    const int16_t soft_result = complex_fft_software_x87(soft_block.data, n, c.direction);
    const unsigned soft_flags = sx_flags | hardware_flags();
    AlignedSamples hard_block(65536);
    for (const KernelInstance& hardware : kHardwareInstances) {
        SCOPED_TRACE(hardware.name);
        fill(hard_block.data, c.n, c.range, seed);
        clear_hardware_flags();
        const int16_t hard_result = hardware.fft(hard_block.data, n, c.direction);
        const unsigned hard_flags = hardware_flags();
        ASSERT_EQ(hard_result, soft_result);
        EXPECT_EQ("", first_difference(soft_block.data, hard_block.data, c.n));
        EXPECT_EQ(hard_flags, soft_flags);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionAndRange, SoftwareKernel, testing::ValuesIn(soft_cases()),
                         [](const testing::TestParamInfo<SoftCase>& info) {
                             const int16_t d = info.param.direction;
                             const std::string direction = d == 1 ? "forward" : d == -1 ? "inverse"
                                                                             : "direction" + std::to_string(d);
                             return std::to_string(info.param.n) + "_" + direction + "_" +
                                    info.param.range.name;
                         });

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
