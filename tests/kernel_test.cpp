// The kernel against a direct DFT, its exact cases, and its refusals: each over every
// implementation (the kernel, its literal transcription, and on an x87 build the kernel
// on the software x87 too), so that the oracle is held to the same contract.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/complex_fft.h"
#include "kernel/complex_fft_sse2.h"
#include "kernel/complex_fft_variants.h"
#include "measure/signal_generator.h"
#include "reference/reference_fft.h"
#include "tests/support/aligned_samples.h"

namespace {

using Transform = int16_t (*)(ComplexSample*, int16_t, int16_t);

struct Implementation {
    const char* name;
    Transform fft;
};

const Implementation kImplementations[] = {
    {"Kernel", complex_fft},
    {"Transcription", reference_complex_fft},
#if DRAVOLIN_LONG_DOUBLE_IS_X87
    {"SoftwareKernel", complex_fft_software_x87},  // the program's own kernel elsewhere
#endif
#if DRAVOLIN_KERNEL_SSE2_CLONE
    // complex_fft is one of these two, chosen by the processor: each on its own.
    {"KernelWithoutSse2", complex_fft_without_sse2},
    {"KernelSse2", complex_fft_sse2},
#endif
};

// "<implementation>_<case name>" for a suite over implementations and cases.
template <class Case>
std::string implementation_and_case(const testing::TestParamInfo<std::tuple<Implementation, Case>>& info,
                                    const std::string& case_name)
{
    return std::string(std::get<0>(info.param).name) + "_" + case_name;
}

// Bins of sum_t x[t] * exp(sign * 2*pi*i*t*k/n), over exact table angles, scaled by 1/n
// for the inverse. In double: 29 bits beyond what the bound below tolerates, and the
// same on every build (some have no long double library worth the name).
struct ExactBin {
    int k;
    double re, im;
};

std::vector<ExactBin> direct_dft(const ComplexSample* x, int n, int sign, bool scale,
                                 const std::vector<int>& bins)
{
    const double pi = 3.141592653589793238462643383279502884197;
    std::vector<double> cosine(n), sine(n);
    for (int j = 0; j < n; ++j) {
        cosine[j] = std::cos(2 * pi * j / n);
        sine[j] = sign * std::sin(2 * pi * j / n);
    }
    std::vector<ExactBin> out;
    for (int k : bins) {
        double re = 0, im = 0;
        for (int t = 0; t < n; ++t) {
            const int j = static_cast<int>((static_cast<long>(t) * k) % n);
            re += x[t].re * cosine[j] - x[t].im * sine[j];
            im += x[t].re * sine[j] + x[t].im * cosine[j];
        }
        out.push_back({k, scale ? re / n : re, scale ? im / n : im});
    }
    return out;
}

// Every bin up to 1024 points; above that, 64 bins spread over the whole range (a full
// direct DFT of 8192 points is slow, under an emulator above all).
std::vector<int> bins_to_check(int n)
{
    std::vector<int> bins;
    if (n <= 1024) {
        for (int k = 0; k < n; ++k) bins.push_back(k);
    } else {
        for (int j = 0; j < 64; ++j) bins.push_back(static_cast<int>((j * 2654435761u) % n));
    }
    return bins;
}

int log2_of(int n)
{
    int m = 0;
    while ((1 << m) < n) ++m;
    return m;
}

std::vector<int> all_sizes()
{
    std::vector<int> sizes;
    for (int n = 4; n <= 8192; n *= 2) sizes.push_back(n);
    return sizes;
}

// ---- Against the direct DFT --------------------------------------------------------

struct DftCase {
    int n;
    int16_t direction;
};

std::vector<DftCase> dft_cases()
{
    std::vector<DftCase> cases;
    for (int n : all_sizes()) {
        cases.push_back({n, FFT_FORWARD});
        cases.push_back({n, FFT_INVERSE});
    }
    return cases;
}

class KernelAgainstDft : public testing::TestWithParam<std::tuple<Implementation, DftCase>> {};

// The radix-2 error bound: ||error||_2 <= C * log2(n) * u * ||exact||_2, with u the
// single-precision unit roundoff, since every stage rounds once on store. Each stored
// butterfly result carries at most one rounding of u relative to its own size, and the
// extended twiddles add nothing at that scale, so C = 2 covers a real part and an
// imaginary part per stage. ||exact||_2 follows from the input by Parseval; the error
// over some of the bins is at most the error over all of them.
TEST_P(KernelAgainstDft, ErrorWithinTheRadix2Bound)
{
    const Transform fft = std::get<0>(GetParam()).fft;
    const DftCase c = std::get<1>(GetParam());
    AlignedSamples buffer;
    fill_test_signal(buffer.data, static_cast<int16_t>(c.n));
    const bool inverse = c.direction == FFT_INVERSE;
    const std::vector<ExactBin> exact =
        direct_dft(buffer.data, c.n, inverse ? +1 : -1, inverse, bins_to_check(c.n));
    double input2 = 0;
    for (int t = 0; t < c.n; ++t) {
        input2 += static_cast<double>(buffer.data[t].re) * buffer.data[t].re +
                  static_cast<double>(buffer.data[t].im) * buffer.data[t].im;
    }
    const double norm2 = inverse ? input2 / c.n : input2 * c.n;

    ASSERT_EQ(FFT_OK, fft(buffer.data, static_cast<int16_t>(c.n), c.direction));

    double error2 = 0;
    for (const ExactBin& bin : exact) {
        const double dr = buffer.data[bin.k].re - bin.re;
        const double di = buffer.data[bin.k].im - bin.im;
        error2 += dr * dr + di * di;
    }
    const double u = std::ldexp(1.0, -24);
    const double bound = 2 * log2_of(c.n) * u * std::sqrt(norm2);
    EXPECT_LE(std::sqrt(error2), bound) << "n=" << c.n << " direction=" << c.direction;
}

INSTANTIATE_TEST_SUITE_P(EverySizeBothDirections, KernelAgainstDft,
                         testing::Combine(testing::ValuesIn(kImplementations), testing::ValuesIn(dft_cases())),
                         [](const testing::TestParamInfo<std::tuple<Implementation, DftCase>>& info) {
                             const DftCase c = std::get<1>(info.param);
                             return implementation_and_case(
                                 info, std::to_string(c.n) + (c.direction == FFT_FORWARD ? "_forward" : "_inverse"));
                         });

// ---- Exact cases ------------------------------------------------------------------

class KernelExact : public testing::TestWithParam<Implementation> {};

// Where the exact result is 0, the quarter-turn twiddle (cos(pi/2) computed as
// 1 - 2 sin^2(pi/4)) leaves a residue that the design bounds at 1e-18 in magnitude (about 2^-64, one
// rounding of the extended format near 1).
constexpr float kZeroResidue = 1e-18f;

TEST_P(KernelExact, FourPointImpulseAtZeroGivesOnesExactly)
{
    ComplexSample x[4] = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
    ASSERT_EQ(FFT_OK, GetParam().fft(x, 4, FFT_FORWARD));
    for (const ComplexSample& v : x) {
        EXPECT_EQ(1.0f, v.re);
        EXPECT_EQ(0.0f, v.im);
    }
}

TEST_P(KernelExact, FourPointImpulseAtOneGivesTheQuarterTurns)
{
    ComplexSample x[4] = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    ASSERT_EQ(FFT_OK, GetParam().fft(x, 4, FFT_FORWARD));
    const float want[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const float got[2] = {x[k].re, x[k].im};
        for (int part = 0; part < 2; ++part) {
            if (want[k][part] == 0) {
                EXPECT_LT(std::fabs(got[part]), kZeroResidue) << "k=" << k << " part=" << part;
            } else {
                EXPECT_EQ(want[k][part], got[part]) << "k=" << k << " part=" << part;
            }
        }
    }
}

TEST_P(KernelExact, TestSignalComesBackWithinTheAccuracyCheckMargins)
{
    ComplexSample x[64];
    fill_test_signal(x, 64);
    ASSERT_EQ(FFT_OK, GetParam().fft(x, 64, FFT_FORWARD));
    ASSERT_EQ(FFT_OK, GetParam().fft(x, 64, FFT_INVERSE));
    test_random_seed(TEST_SEED);
    double sum = 0;
    for (unsigned c = 0; c < 128; ++c) {
        const double d = std::fabs(test_signal_value(test_random_next()) - sample_component(x, c));
        EXPECT_LT(d, 1e-7) << c;
        sum += d;
    }
    EXPECT_GT(sum, 1e-6);
    EXPECT_LT(sum, 4e-6);
}

INSTANTIATE_TEST_SUITE_P(EachImplementation, KernelExact, testing::ValuesIn(kImplementations),
                         [](const testing::TestParamInfo<Implementation>& info) {
                             return std::string(info.param.name);
                         });

class KernelEverySize : public testing::TestWithParam<std::tuple<Implementation, int>> {};

TEST_P(KernelEverySize, ConstantGoesForwardAndBackExactly)
{
    const Transform complex_fft = std::get<0>(GetParam()).fft;
    const int n = std::get<1>(GetParam());
    AlignedSamples buffer;
    for (int k = 0; k < n; ++k) buffer.data[k] = {1, 0};

    ASSERT_EQ(FFT_OK, complex_fft(buffer.data, static_cast<int16_t>(n), FFT_FORWARD));
    EXPECT_EQ(static_cast<float>(n), buffer.data[0].re);
    EXPECT_EQ(0.0f, buffer.data[0].im);
    for (int k = 1; k < n; ++k) {
        ASSERT_EQ(0.0f, buffer.data[k].re) << k;
        ASSERT_EQ(0.0f, buffer.data[k].im) << k;
    }

    ASSERT_EQ(FFT_OK, complex_fft(buffer.data, static_cast<int16_t>(n), FFT_INVERSE));
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(1.0f, buffer.data[k].re) << k;
        ASSERT_EQ(0.0f, buffer.data[k].im) << k;
    }
}

// Any direction but 1 and -1 is the positive exponent without the 1/n: bit for bit n
// times the inverse, since scaling by a power of two commutes with every rounding.
TEST_P(KernelEverySize, DirectionsZeroAndTwoGiveNTimesTheInverse)
{
    const Transform complex_fft = std::get<0>(GetParam()).fft;
    const int n = std::get<1>(GetParam());
    AlignedSamples inverse;
    fill_test_signal(inverse.data, static_cast<int16_t>(n));
    ASSERT_EQ(FFT_OK, complex_fft(inverse.data, static_cast<int16_t>(n), FFT_INVERSE));
    for (int16_t direction : {int16_t{0}, int16_t{2}}) {
        AlignedSamples unscaled;
        fill_test_signal(unscaled.data, static_cast<int16_t>(n));
        ASSERT_EQ(FFT_OK, complex_fft(unscaled.data, static_cast<int16_t>(n), direction));
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(inverse.data[k].re * n, unscaled.data[k].re) << "k=" << k << " dir=" << direction;
            ASSERT_EQ(inverse.data[k].im * n, unscaled.data[k].im) << "k=" << k << " dir=" << direction;
        }
    }
}

TEST_P(KernelEverySize, InverseOfZerosLeavesZeros)
{
    const Transform complex_fft = std::get<0>(GetParam()).fft;
    const int n = std::get<1>(GetParam());
    AlignedSamples buffer;
    ASSERT_EQ(FFT_OK, complex_fft(buffer.data, static_cast<int16_t>(n), FFT_INVERSE));
    for (int k = 0; k < n; ++k) {
        ASSERT_EQ(0.0f, buffer.data[k].re);
        ASSERT_EQ(0.0f, buffer.data[k].im);
    }
}

INSTANTIATE_TEST_SUITE_P(FourTo8192, KernelEverySize,
                         testing::Combine(testing::ValuesIn(kImplementations), testing::ValuesIn(all_sizes())),
                         [](const testing::TestParamInfo<std::tuple<Implementation, int>>& info) {
                             return implementation_and_case(info, std::to_string(std::get<1>(info.param)));
                         });

// ---- Refusals ---------------------------------------------------------------------

struct RefusalCase {
    int16_t n;
    size_t offset_bytes;  // from a 64 KB boundary
    int16_t result;
};

const RefusalCase kRefusals[] = {
    {2, 0, FFT_BAD_SIZE},      {3, 0, FFT_BAD_SIZE},       {12, 0, FFT_BAD_SIZE},
    {0, 0, FFT_BAD_SIZE},      {-4, 0, FFT_BAD_SIZE},      {16384, 0, FFT_BAD_SIZE},
    {1, 0, FFT_BAD_SIZE},      {-8192, 0, FFT_BAD_SIZE},   {8191, 0, FFT_BAD_SIZE},
    {32767, 0, FFT_BAD_SIZE},  {-32768, 0, FFT_BAD_SIZE},  {8192, 8, FFT_BAD_PLACEMENT},
    {8192, 4096, FFT_BAD_PLACEMENT}, {8192, 32768, FFT_BAD_PLACEMENT},
};

class KernelRefusal : public testing::TestWithParam<std::tuple<Implementation, RefusalCase>> {};

TEST_P(KernelRefusal, ReturnsItsCodeAndWritesNothing)
{
    const Transform complex_fft = std::get<0>(GetParam()).fft;
    const RefusalCase c = std::get<1>(GetParam());
    AlignedSamples buffer;
    auto* bytes = reinterpret_cast<unsigned char*>(buffer.data);
    for (size_t i = 0; i < 2 * 65536; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
    const std::vector<unsigned char> before(bytes, bytes + 2 * 65536);

    auto* array = reinterpret_cast<ComplexSample*>(bytes + c.offset_bytes);
    EXPECT_EQ(c.result, complex_fft(array, c.n, FFT_FORWARD));
    EXPECT_EQ(c.result, complex_fft(array, c.n, FFT_INVERSE));
    EXPECT_EQ(0, std::memcmp(before.data(), bytes, before.size()));
}

INSTANTIATE_TEST_SUITE_P(SizesAndPlacements, KernelRefusal,
                         testing::Combine(testing::ValuesIn(kImplementations), testing::ValuesIn(kRefusals)),
                         [](const testing::TestParamInfo<std::tuple<Implementation, RefusalCase>>& info) {
                             const RefusalCase c = std::get<1>(info.param);
                             const std::string n = c.n < 0 ? "minus" + std::to_string(-c.n) : std::to_string(c.n);
                             return implementation_and_case(
                                 info, n + "_at_" + std::to_string(c.offset_bytes));
                         });

}  // namespace
