// Inputs for the tests that run one transform two ways and compare: a table of ranges,
// the cases (every size, direction and range) and one generator that fills an array
// for a case the same way every time.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/complex_fft.h"
#include "measure/signal_generator.h"

// Components that are not finite numbers, mixed among the others (one in eight).
enum class Special { NONE, INFINITIES, NANS };

// How one input array is filled: the test signal, or random signs and significands over
// magnitudes 2^min .. 2^max, uniform in the exponent (subnormals below 2^-126 as often as
// the others), with specials mixed in; significands of few bits (powers of two with none)
// make exact sums, ties and carries common.
struct InputRange {
    const char* name;
    bool test_signal;
    int min_exponent;
    int max_exponent;
    Special special;
    int fraction_bits = 23;  // the random bits at the top of the fraction; the rest are 0
};

// One transform: size, direction (forward, inverse, and two others, which take the
// positive exponent without the scaling) and inputs.
struct TransformCase {
    int n;
    int16_t direction;
    InputRange inputs;
};

template <size_t N>
std::vector<TransformCase> transform_cases(const InputRange (&ranges)[N])
{
    std::vector<TransformCase> cases;
    for (int n = 4; n <= 8192; n *= 2) {
        for (int16_t direction : {int16_t{1}, int16_t{-1}, int16_t{0}, int16_t{2}}) {
            for (const InputRange& range : ranges) cases.push_back({n, direction, range});
        }
    }
    return cases;
}

// "<n>_<direction>_<range>", the cases' test names.
inline std::string transform_case_name(const testing::TestParamInfo<TransformCase>& info)
{
    const int16_t d = info.param.direction;
    const std::string direction = d == 1 ? "forward" : d == -1 ? "inverse" : "direction" + std::to_string(d);
    return std::to_string(info.param.n) + "_" + direction + "_" + info.param.inputs.name;
}

// The case's own seed: the same array every time the case runs.
inline unsigned transform_case_seed(const TransformCase& c)
{
    return static_cast<unsigned>(c.n * 7 + c.direction);
}

// An infinity of either sign, or a NaN: quiet or signalling, of either sign, with a
// random payload.
inline float special_component(Special special, uint32_t bits)
{
    uint32_t pattern = (bits & 0x80000000u) | 0x7F800000u;
    if (special == Special::NANS) pattern |= (bits & 0x007FFFFFu) | 1u;
    float v;
    std::memcpy(&v, &pattern, sizeof v);
    return v;
}

// Components 0 .. 2n-1 of x for the range.
inline void fill_inputs(ComplexSample* x, int n, const InputRange& range, unsigned seed)
{
    if (range.test_signal) {
        fill_test_signal(x, static_cast<int16_t>(n));
        return;
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> exponent(range.min_exponent, range.max_exponent);
    std::uniform_int_distribution<uint32_t> significand(0, (1u << 23) - 1);
    for (unsigned c = 0; c < 2u * static_cast<unsigned>(n); ++c) {
        // Built from its fields, so that every exponent in the range occurs.
        const int e = exponent(random);
        const uint32_t fraction = significand(random) & ~((1u << (23 - range.fraction_bits)) - 1);
        const uint32_t bits = e >= -126 ? static_cast<uint32_t>(e + 127) << 23 | fraction
                                        : (fraction | 1u << 23) >> (-126 - e);
        const uint32_t sign = (random() & 1u) << 31;
        const uint32_t signed_bits = bits | sign;
        float v;
        std::memcpy(&v, &signed_bits, sizeof v);
        if (range.special != Special::NONE && random() % 8 == 0) v = special_component(range.special, random());
        sample_component(x, c) = v;
    }
}
