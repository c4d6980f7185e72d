// The kernel against its literal transcription, bit for bit.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/complex_fft.h"
#include "kernel/complex_fft_sse2.h"
#include "kernel/complex_fft_variants.h"
#include "tests/support/aligned_samples.h"
#include "reference/reference_fft.h"

namespace {

struct Inputs {
    const char* name;
    int min_exponent;  // magnitudes 2^min .. 2^max, uniform in the exponent
    int max_exponent;
};

// Tiny inputs give subnormal results (and subnormal scaled inputs on the inverse).
const Inputs kInputs[] = {
    {"Unit", -1, 0},
    {"WideRange", -60, 60},
    {"Subnormal", -149, -120},
    {"Huge", 90, 100},
    {"Everything", -149, 100},
};

struct DifferentialCase {
    int n;
    int16_t direction;
    Inputs inputs;
};

std::vector<DifferentialCase> differential_cases()
{
    std::vector<DifferentialCase> cases;
    for (int n = 4; n <= 8192; n *= 2) {
        for (int16_t direction : {int16_t{1}, int16_t{-1}, int16_t{0}, int16_t{2}}) {
            for (const Inputs& inputs : kInputs) cases.push_back({n, direction, inputs});
        }
    }
    return cases;
}

// Two arrays on 64 KB boundaries, filled alike with random signs, magnitudes and bits.
struct Pair {
    AlignedSamples kernel_block{65536};
    AlignedSamples oracle_block{65536};
    ComplexSample* kernel = kernel_block.data;
    ComplexSample* oracle = oracle_block.data;
    Pair(int n, const Inputs& inputs, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> exponent(inputs.min_exponent, inputs.max_exponent);
        std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
        for (unsigned c = 0; c < 2u * n; ++c) {
            float v = std::ldexp(mantissa(random), exponent(random));
            if (random() & 1u) v = -v;
            sample_component(kernel, c) = v;
        }
        std::memcpy(oracle, kernel, sizeof(ComplexSample) * n);
    }
};

std::string first_difference(const ComplexSample* got, const ComplexSample* want, int n)
{
    for (int k = 0; k < n; ++k) {
        if (std::memcmp(&got[k], &want[k], sizeof(ComplexSample)) != 0) {
            return "first difference at " + std::to_string(k) + ": (" + std::to_string(got[k].re) +
                   ", " + std::to_string(got[k].im) + ") against (" + std::to_string(want[k].re) +
                   ", " + std::to_string(want[k].im) + ")";
        }
    }
    return "";
}

using Transform = int16_t (*)(ComplexSample*, int16_t, int16_t);

struct Instance {
    const char* name;
    Transform fft;
};

// complex_fft, and on 32-bit x86 each of the two instances it chooses between, so that
// the one this processor does not pick is held to the same bits.
const Instance kInstances[] = {
    {"complex_fft", complex_fft},
#if DRAVOLIN_KERNEL_SSE2_CLONE
    {"complex_fft_without_sse2", complex_fft_without_sse2},
    {"complex_fft_sse2", complex_fft_sse2},
#endif
};

class KernelDifferential : public testing::TestWithParam<DifferentialCase> {};

TEST_P(KernelDifferential, MatchesTheTranscriptionBitForBit)
{
    const DifferentialCase c = GetParam();
    const auto n = static_cast<int16_t>(c.n);
    for (const Instance& instance : kInstances) {
        SCOPED_TRACE(instance.name);
        Pair arrays(c.n, c.inputs, static_cast<unsigned>(c.n * 7 + c.direction));
        ASSERT_EQ(reference_complex_fft(arrays.oracle, n, c.direction),
                  instance.fft(arrays.kernel, n, c.direction));
        EXPECT_EQ("", first_difference(arrays.kernel, arrays.oracle, c.n));
    }
}

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionAndRange, KernelDifferential,
                         testing::ValuesIn(differential_cases()),
                         [](const testing::TestParamInfo<DifferentialCase>& info) {
                             const int16_t d = info.param.direction;
                             const std::string direction = d == 1 ? "forward" : d == -1 ? "inverse"
                                                                             : "direction" + std::to_string(d);
                             return std::to_string(info.param.n) + "_" + direction + "_" +
                                    info.param.inputs.name;
                         });

// Round trips fed back into each other, as the timed loop does, with the outputs of one
// call (residues, subnormals and all) as the inputs of the next.
class KernelChained : public testing::TestWithParam<int> {};

TEST_P(KernelChained, StaysBitForBitOverChainedCalls)
{
    const int n = GetParam();
    const int16_t sequence[] = {1, -1, 1, -1, 0, -1, 2, -1, -1, 1};
    for (const Instance& instance : kInstances) {
        SCOPED_TRACE(instance.name);
        Pair arrays(n, kInputs[4], static_cast<unsigned>(n));
        for (int16_t direction : sequence) {
            instance.fft(arrays.kernel, static_cast<int16_t>(n), direction);
            reference_complex_fft(arrays.oracle, static_cast<int16_t>(n), direction);
            ASSERT_EQ("", first_difference(arrays.kernel, arrays.oracle, n)) << "direction " << direction;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EverySize, KernelChained, testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192));

}  // namespace
