// The kernel on the software x87 against the kernel on the hardware one, bit for bit.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/complex_fft_sse2.h"
#include "kernel/complex_fft_variants.h"
#include "measure/signal_generator.h"
#include "tests/support/aligned_samples.h"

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

// Equal bits, or both NaN: a NaN's payload depends on which unit the compiler used for a
// float step of the hardware kernel, not on the arithmetic.
std::string first_difference(const ComplexSample* got, const ComplexSample* want, int n)
{
    for (unsigned c = 0; c < 2u * n; ++c) {
        const float g = sample_component(const_cast<ComplexSample*>(got), c);
        const float w = sample_component(const_cast<ComplexSample*>(want), c);
        if (std::isnan(g) && std::isnan(w)) continue;
        if (std::memcmp(&g, &w, sizeof g) != 0) {
            return "component " + std::to_string(c) + ": " + std::to_string(g) + " against " +
                   std::to_string(w);
        }
    }
    return "";
}

using Transform = int16_t (*)(ComplexSample*, int16_t, int16_t);

struct HardwareInstance {
    const char* name;
    Transform fft;
};

// The kernel on the hardware x87, and on 32-bit x86 also its instance for processors
// with SSE2, whose float steps run on SSE (infinities and NaNs among the ranges).
const HardwareInstance kHardwareInstances[] = {
    {"complex_fft_hardware_x87", complex_fft_hardware_x87},
#if DRAVOLIN_KERNEL_SSE2_CLONE
    {"complex_fft_sse2", complex_fft_sse2},
#endif
};

class SoftwareKernel : public testing::TestWithParam<SoftCase> {};

TEST_P(SoftwareKernel, MatchesTheHardwareKernel)
{
    const SoftCase c = GetParam();
    const auto n = static_cast<int16_t>(c.n);
    const unsigned seed = static_cast<unsigned>(c.n * 5 + c.direction);
    AlignedSamples soft_block(65536);
    fill(soft_block.data, c.n, c.range, seed);
    const int16_t soft_result = complex_fft_software_x87(soft_block.data, n, c.direction);
    AlignedSamples hard_block(65536);
    for (const HardwareInstance& hardware : kHardwareInstances) {
        SCOPED_TRACE(hardware.name);
        fill(hard_block.data, c.n, c.range, seed);
        ASSERT_EQ(hardware.fft(hard_block.data, n, c.direction), soft_result);
        EXPECT_EQ("", first_difference(soft_block.data, hard_block.data, c.n));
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
    for (const HardwareInstance& hardware : kHardwareInstances) {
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
