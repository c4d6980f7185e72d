// The kernel's output bits as one line per case: a name and a 64-bit hash. Every build
// must print tests/kernel_hashes.txt exactly, which the hardware x87 build wrote, so that
// every target is held to the x87 itself, bit for bit, and not only to the reference.
//
// Regenerate the file from a native x86 build that computes on the hardware x87 (the
// release preset) after a change that is meant to change the kernel's bits:
//   build/tests/kernel_hashes > tests/kernel_hashes.txt
//
// Written for every port, DOS and WebAssembly included: it prints through the port
// layer's console functions only, formats its numbers by hand, takes its buffer from
// the port layer, and uses no other library. A target short of memory builds it with
// DRAVOLIN_HASH_MAX_POINTS lower (a power of two from 1024 up): it then prints the
// file's lines of the sizes up to that one, and the check compares those.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/fp_setup.h"
#include "kernel/complex_fft.h"
#include "measure/signal_generator.h"
#include "platform/platform.h"

#ifndef DRAVOLIN_HASH_MAX_POINTS
#define DRAVOLIN_HASH_MAX_POINTS 8192
#endif
// Pairs of the chain that repeats the timed loop's forward and inverse transforms.
#ifndef DRAVOLIN_HASH_CHAIN_PAIRS
#define DRAVOLIN_HASH_CHAIN_PAIRS 256
#endif

namespace {

constexpr int16_t MAX_POINTS = DRAVOLIN_HASH_MAX_POINTS;
constexpr int16_t CHAIN_POINTS = 1024;  // the speed loop's size
constexpr int CHAIN_PAIRS = DRAVOLIN_HASH_CHAIN_PAIRS;
static_assert(MAX_POINTS >= CHAIN_POINTS && MAX_POINTS <= FFT_MAX_POINTS && (MAX_POINTS & (MAX_POINTS - 1)) == 0,
              "the largest size is a power of two from 1024 to 8192");

// FFT_FORWARD, FFT_INVERSE, and two of the values that mean "positive exponent, unscaled".
constexpr int16_t DIRECTIONS[] = {FFT_FORWARD, FFT_INVERSE, 0, 2};

// The inputs, as the bit patterns of floats of one range each; none can overflow a
// float in any direction at any size (8192 * sqrt 2 * 2^112 < 2^126), so no case
// raises an unmasked fault.
enum InputRange { SIGNAL, UNIT, LARGE, TINY, SUBNORMAL };
struct InputKind {
    const char* name;
    InputRange range;
};
constexpr InputKind INPUTS[] = {
    {"signal", SIGNAL},        // the program's own test signal
    {"unit", UNIT},            // |x| in [2^-24, 1), every significand bit random
    {"large", LARGE},          // |x| in [2^100, 2^112)
    {"tiny", TINY},            // the smallest normal floats, |x| in [2^-126, 2^-102)
    {"subnormal", SUBNORMAL},  // float subnormals
};

// ---- Output through the port layer only -----------------------------------------------

bool write_ok = true;

void put(const char* text)
{
    write_ok = platform_console_write(text, std::strlen(text)) && write_ok;
}

void put_decimal(int32_t value)
{
    char digits[12];
    char* p = digits + sizeof digits;
    *--p = '\0';
    const bool negative = value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    put(p);
}

void put_hex64(uint64_t value)
{
    char digits[17];
    for (int i = 15; i >= 0; --i) {
        digits[i] = "0123456789abcdef"[value & 0xFu];
        value >>= 4;
    }
    digits[16] = '\0';
    put(digits);
}

// ---- Inputs -----------------------------------------------------------------------------

uint32_t draw_state;

// xorshift32: every bit of the state random enough for bit patterns, integers only.
uint32_t draw()
{
    draw_state ^= draw_state << 13;
    draw_state ^= draw_state >> 17;
    draw_state ^= draw_state << 5;
    return draw_state;
}

float float_of_bits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A random float of the range: sign and significand random, the biased exponent from
// low up to low + span - 1.
float random_float(uint32_t low, uint32_t span)
{
    const uint32_t fraction = draw() & 0x007FFFFFu;
    const uint32_t choice = draw();
    const uint32_t exponent = low + (choice >> 8) % span;
    return float_of_bits((choice & 0x80000000u) | (exponent << 23) | fraction);
}

void fill_input(ComplexSample* samples, int16_t n, InputRange range)
{
    if (range == SIGNAL) {
        fill_test_signal(samples, n);
        return;
    }
    // The same input for every direction of a size.
    draw_state = 0x9E3779B9u ^ (static_cast<uint32_t>(range) << 16) ^ static_cast<uint32_t>(n);
    for (unsigned c = 0; c < 2u * static_cast<unsigned>(n); ++c) {
        float value = 0;
        switch (range) {
        case UNIT: value = random_float(127 - 24, 24); break;
        case LARGE: value = random_float(127 + 100, 12); break;
        case TINY: value = random_float(1, 24); break;
        case SUBNORMAL: value = float_of_bits((draw() & 0x807FFFFFu) | 1u); break;
        case SIGNAL: break;
        }
        sample_component(samples, c) = value;
    }
}

// ---- Hash -------------------------------------------------------------------------------

// FNV-1a, 64 bits, over each float's bit pattern as four bytes, least significant first:
// the same hash on either byte order.
uint64_t hash_samples(const ComplexSample* samples, int16_t n)
{
    uint64_t hash = 0xCBF29CE484222325u;
    for (int16_t i = 0; i < n; ++i) {
        const float parts[2] = {samples[i].re, samples[i].im};
        for (const float value : parts) {
            uint32_t bits;
            std::memcpy(&bits, &value, sizeof bits);
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xFFu;
                hash *= 0x100000001B3u;
            }
        }
    }
    return hash;
}

// One line: name, size, a third field (direction or pair count), the hash, or the
// kernel's result code where it refused.
void put_case(const char* name, int16_t n, int32_t third, int16_t result, const ComplexSample* samples)
{
    put(name);
    put(" ");
    put_decimal(n);
    put(" ");
    put_decimal(third);
    put(" ");
    if (result == FFT_OK) {
        put_hex64(hash_samples(samples, n));
    } else {
        put("refused ");
        put_decimal(result);
    }
    put("\n");
}

int16_t transform(ComplexSample* samples, int16_t n, int16_t direction)
{
    const int16_t result = complex_fft(samples, n, direction);
    platform_fp_checkpoint();  // as the program does after each transform
    return result;
}

// The timed loop's transforms on the test signal: the error of each pair carries into the
// next. A line after pair 1, 2, 4, ...
void run_chain(ComplexSample* samples)
{
    fill_test_signal(samples, CHAIN_POINTS);
    for (int pair = 1; pair <= CHAIN_PAIRS; ++pair) {
        int16_t result = transform(samples, CHAIN_POINTS, FFT_FORWARD);
        if (result == FFT_OK) result = transform(samples, CHAIN_POINTS, FFT_INVERSE);
        if ((pair & (pair - 1)) == 0 || result != FFT_OK) put_case("loop", CHAIN_POINTS, pair, result, samples);
        if (result != FFT_OK) return;
    }
}

}  // namespace

int main()
{
    // The program's own environment: a 64-bit significand on every target, and a fault,
    // the hardware's or the software x87's, ends the run with its report.
    run_fp_setup();
    if (!platform_console_open()) return RUN_STATUS_OUTPUT_FAILED;

    // MAX_POINTS points, on a 64 KB boundary when that is 8192 (the kernel's placement
    // rule): a block one boundary larger.
    const size_t bytes = static_cast<size_t>(MAX_POINTS) * sizeof(ComplexSample);
    const size_t slack = MAX_POINTS == FFT_MAX_POINTS ? FFT_MAX_PLACEMENT_ALIGN : 0;
    void* block = platform_alloc_zeroed(bytes + slack, 1);
    if (block == nullptr) {
        platform_error_write("kernel_hashes: out of memory\n");
        return RUN_STATUS_NO_BUFFER;
    }
    const uintptr_t mask = slack == 0 ? 0 : slack - 1;
    ComplexSample* samples = reinterpret_cast<ComplexSample*>((reinterpret_cast<uintptr_t>(block) + mask) & ~mask);

    for (const InputKind& input : INPUTS) {
        for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
            for (const int16_t direction : DIRECTIONS) {
                fill_input(samples, n, input.range);
                put_case(input.name, n, direction, transform(samples, n, direction), samples);
            }
        }
    }
    run_chain(samples);

    platform_release(block);
    write_ok = platform_console_flush() && write_ok;
    if (!write_ok) {
        platform_error_write("kernel_hashes: cannot write standard output\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    return RUN_STATUS_DONE;
}
