// The kernel against its literal transcription, bit for bit.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/complex_fft.h"
#include "tests/support/aligned_samples.h"
#include "tests/support/kernel_instances.h"
#include "tests/support/raised_faults.h"
#include "reference/reference_fft.h"

namespace {

// Components that are not finite numbers, mixed among the others.
enum class Special { NONE, INFINITIES, NANS };

struct Inputs {
    const char* name;
    int min_exponent;  // magnitudes 2^min .. 2^max, uniform in the exponent
    int max_exponent;
    Special special;
};

// Tiny inputs give subnormal results (and subnormal scaled inputs on the inverse); the
// largest ones overflow in the sums; infinities meet each other (invalid) and NaNs, quiet
// and signalling, go through every butterfly.
const Inputs kInputs[] = {
    {"Unit", -1, 0, Special::NONE},
    {"WideRange", -60, 60, Special::NONE},
    {"Subnormal", -149, -120, Special::NONE},
    {"Huge", 90, 100, Special::NONE},
    {"Everything", -149, 100, Special::NONE},
    {"Overflowing", 125, 127, Special::NONE},
    {"Infinities", -10, 10, Special::INFINITIES},
    {"NaNs", -10, 10, Special::NANS},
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

// An infinity of either sign, or a NaN: quiet or signalling, of either sign, with a
// random payload.
float special_value(Special special, uint32_t bits)
{
    uint32_t pattern = (bits & 0x80000000u) | 0x7F800000u;
    if (special == Special::NANS) pattern |= (bits & 0x003FFFFFu) | 1u | (bits & 0x00400000u);
    float v;
    std::memcpy(&v, &pattern, sizeof v);
    return v;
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
            if (inputs.special != Special::NONE && random() % 8 == 0) v = special_value(inputs.special, random());
            sample_component(kernel, c) = v;
        }
        std::memcpy(oracle, kernel, sizeof(ComplexSample) * n);
    }
};

// complex_fft, and on 32-bit x86 each of the two instances it chooses between.
const std::vector<KernelInstance> kInstances = program_kernel_instances();

class KernelDifferential : public testing::TestWithParam<DifferentialCase> {};

// Same bits, and the same faults: the unmasked exceptions each raised (with the traps
// masked here), which name the fault the run would report.
TEST_P(KernelDifferential, MatchesTheTranscriptionBitForBit)
{
    const DifferentialCase c = GetParam();
    const auto n = static_cast<int16_t>(c.n);
    for (const KernelInstance& instance : kInstances) {
        SCOPED_TRACE(instance.name);
        Pair arrays(c.n, c.inputs, static_cast<unsigned>(c.n * 7 + c.direction));
        clear_raised_faults();
        const int16_t oracle_result = reference_complex_fft(arrays.oracle, n, c.direction);
        const unsigned oracle_faults = raised_faults();
        clear_raised_faults();
        const int16_t kernel_result = instance.fft(arrays.kernel, n, c.direction);
        const unsigned kernel_faults = raised_faults();
        ASSERT_EQ(oracle_result, kernel_result);
        EXPECT_EQ("", first_difference(arrays.kernel, arrays.oracle, c.n));
        EXPECT_EQ(oracle_faults, kernel_faults);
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
    for (const KernelInstance& instance : kInstances) {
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
