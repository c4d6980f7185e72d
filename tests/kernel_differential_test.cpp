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
#include "tests/support/kernel_inputs.h"
#include "tests/support/kernel_instances.h"
#include "tests/support/raised_faults.h"
#include "reference/reference_fft.h"

namespace {

// Tiny inputs give subnormal results (and subnormal scaled inputs on the inverse); the
// largest ones overflow in the sums; infinities meet each other (invalid) and NaNs, quiet
// and signalling, go through every butterfly.
const InputRange kInputs[] = {
    {"Unit", false, -1, 0, Special::NONE},
    {"WideRange", false, -60, 60, Special::NONE},
    {"Subnormal", false, -149, -120, Special::NONE},
    {"Huge", false, 90, 100, Special::NONE},
    {"Everything", false, -149, 100, Special::NONE},
    {"Overflowing", false, 125, 127, Special::NONE},
    {"Infinities", false, -10, 10, Special::INFINITIES},
    {"NaNs", false, -10, 10, Special::NANS},
};

// Two arrays on 64 KB boundaries, filled alike.
struct Pair {
    AlignedSamples kernel_block{65536};
    AlignedSamples oracle_block{65536};
    ComplexSample* kernel = kernel_block.data;
    ComplexSample* oracle = oracle_block.data;
    Pair(int n, const InputRange& inputs, unsigned seed)
    {
        fill_inputs(kernel, n, inputs, seed);
        std::memcpy(oracle, kernel, sizeof(ComplexSample) * n);
    }
};

// complex_fft, and on 32-bit x86 each of the two instances it chooses between.
const std::vector<KernelInstance> kInstances = program_kernel_instances();

class KernelDifferential : public testing::TestWithParam<TransformCase> {};

// Same bits, and the same faults: the unmasked exceptions each raised (with the traps
// masked here), which name the fault the run would report.
TEST_P(KernelDifferential, MatchesTheTranscriptionBitForBit)
{
    const TransformCase c = GetParam();
    const auto n = static_cast<int16_t>(c.n);
    for (const KernelInstance& instance : kInstances) {
        SCOPED_TRACE(instance.name);
        Pair arrays(c.n, c.inputs, transform_case_seed(c));
        clear_raised_faults();
        const int16_t oracle_result = reference_complex_fft(arrays.oracle, n, c.direction);
        const unsigned oracle_faults = raised_faults();
        clear_raised_faults();
        const int16_t kernel_result = instance.fft(arrays.kernel, n, c.direction);
        const unsigned kernel_faults = raised_faults();
        ASSERT_EQ(oracle_result, kernel_result);
        EXPECT_EQ("", first_difference(arrays.kernel, arrays.oracle, c.n));
        // The kernel's inverse scales its input by 1/n as float products, on the host (see
        // complex_fft_generic.h), where the transcription computes in the extended type:
        // a signalling NaN raises invalid there on the host's flags. A host without such
        // flags (WebAssembly) loses that invalid; the NaN goes on quiet, and the results
        // are the same.
        const bool host_loses_invalid = !DRAVOLIN_TEST_HOST_FLAGS && c.direction == FFT_INVERSE;
        EXPECT_EQ(oracle_faults, host_loses_invalid ? kernel_faults | (oracle_faults & SX_INVALID) : kernel_faults);
    }
}

INSTANTIATE_TEST_SUITE_P(EverySizeDirectionAndRange, KernelDifferential, testing::ValuesIn(transform_cases(kInputs)),
                         transform_case_name);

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
