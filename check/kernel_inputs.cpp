// The kernel's reference inputs and the hash of its output bits.
#include "check/kernel_inputs.h"

#include "measure/signal_generator.h"
#include "softx87/bits.h"

namespace {

uint32_t draw_state;

// xorshift32: every bit of the state random enough for bit patterns, integers only.
uint32_t draw()
{
    draw_state ^= draw_state << 13;
    draw_state ^= draw_state >> 17;
    draw_state ^= draw_state << 5;
    return draw_state;
}

// A random float of the range: sign and significand random, the biased exponent from
// low up to low + span - 1.
float random_float(uint32_t low, uint32_t span)
{
    const uint32_t fraction = draw() & 0x007FFFFFu;
    const uint32_t choice = draw();
    const uint32_t exponent = low + (choice >> 8) % span;
    return bits_float((choice & 0x80000000u) | (exponent << 23) | fraction);
}

}  // namespace

const char* input_range_name(InputRange range)
{
    switch (range) {
    case INPUT_SIGNAL: return "signal";
    case INPUT_UNIT: return "unit";
    case INPUT_LARGE: return "large";
    case INPUT_TINY: return "tiny";
    case INPUT_SUBNORMAL: return "subnormal";
    }
    return "";
}

bool kernel_chain_pair_held(int pair)
{
    return (pair & (pair - 1)) == 0 || pair == KERNEL_CHECK_CHAIN_PAIRS;
}

void fill_kernel_input(ComplexSample* samples, int16_t n, InputRange range)
{
    if (range == INPUT_SIGNAL) {
        fill_test_signal(samples, n);
        return;
    }
    draw_state = 0x9E3779B9u ^ (static_cast<uint32_t>(range) << 16) ^ static_cast<uint32_t>(n);
    for (unsigned c = 0; c < 2u * static_cast<unsigned>(n); ++c) {
        float value = 0;
        switch (range) {
        case INPUT_UNIT: value = random_float(127 - 24, 24); break;
        case INPUT_LARGE: value = random_float(127 + 100, 12); break;
        case INPUT_TINY: value = random_float(1, 24); break;
        case INPUT_SUBNORMAL: value = bits_float((draw() & 0x807FFFFFu) | 1u); break;
        case INPUT_SIGNAL: break;
        }
        sample_component(samples, c) = value;
    }
}

uint64_t hash_samples(const ComplexSample* samples, int16_t n)
{
    uint64_t hash = 0xCBF29CE484222325u;
    for (int16_t i = 0; i < n; ++i) {
        const float parts[2] = {samples[i].re, samples[i].im};
        for (const float value : parts) {
            const uint32_t bits = float_bits(value);
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xFFu;
                hash *= 0x100000001B3u;
            }
        }
    }
    return hash;
}
