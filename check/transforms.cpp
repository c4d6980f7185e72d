// The transforms of the check, side by side or against an x87's hashes.
#include "transforms.h"

#include <cstddef>
#include <cstring>

#include "x87_side.h"
#include "config/arithmetic.h"
#include "kernel/complex_fft_variants.h"
#include "platform/platform.h"
#include "softx87/softx87.h"

namespace {

// An x87's output hash of one case (pair 0) or of the chain after a pair.
struct ReferenceHash {
    uint8_t range;  // an InputRange; CHAIN_ENTRY for the chain
    int16_t n;
    int16_t third;  // the direction, or the pair
    uint64_t hash;
};
constexpr uint8_t CHAIN_ENTRY = 0xFF;

// tests/kernel_hashes.txt, written by the hardware x87, as the build turned it into a
// table; and the chain's 20th pair, which the file does not hold, from the same x87.
constexpr ReferenceHash REFERENCE_HASHES[] = {
#include "reference_hashes.inc"
    {CHAIN_ENTRY, KERNEL_CHAIN_POINTS, 20, 0x4c7f7e15256b934bull},
};

void* block;
ComplexSample* first_array;
ComplexSample* second_array;

bool pair_is_held(int pair)
{
    return (pair & (pair - 1)) == 0 || pair == CHAIN_PAIRS;
}

// The x87's hash of a case, or false where the table has none (sizes beyond this build's).
bool reference_hash(uint8_t range, int16_t n, int16_t third, uint64_t* hash)
{
    for (const ReferenceHash& entry : REFERENCE_HASHES) {
        if (entry.range == range && entry.n == n && entry.third == third) {
            *hash = entry.hash;
            return true;
        }
    }
    return false;
}

void tally_hash(TransformTally* tally, const TransformCase& where, uint8_t range, int16_t third,
                int16_t result, const ComplexSample* samples)
{
    uint64_t want = 0;
    if (!reference_hash(range, where.n, third, &want)) return;
    const uint64_t got = result == FFT_OK ? hash_samples(samples, where.n) : static_cast<uint64_t>(result);
    ++tally->compared;
    if (got == want) return;
    if (tally->different++ == 0) {
        tally->first = TransformDifference{where, -1, 0, 0, 0, 0, got, want};
    }
}

int16_t transform(ComplexSample* samples, int16_t n, int16_t direction)
{
    const int16_t result = complex_fft(samples, n, direction);
    platform_fp_checkpoint();  // as the program does after each transform
    platform_stop_point();
    return result;
}

// The kernel over the software x87: the program's own where it computes in software (the
// DOS software instance), the variant beside the program's where it computes on the x87.
int16_t software_transform(ComplexSample* samples, int16_t n, int16_t direction)
{
#if DRAVOLIN_COMPUTES_ON_X87
    return complex_fft_software_x87(samples, n, direction);
#else
    return complex_fft(samples, n, direction);
#endif
}

const X87Side* side;

// Where the kernel on the x87 takes its tangent from FPTAN, whose last bit varies by maker
// and generation, the software side takes the same tangent, so that the check holds the
// rest of the arithmetic to the software x87.
bool machine_tangent(SoftX87 theta, SoftX87* ty, SoftX87* tx)
{
    if (!side->fptan(theta, ty, tx)) return false;
    sx_flags |= SX_INEXACT;  // as FPTAN raises it, and the software tangent would
    return true;
}

uint32_t bits_of(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// One case on both sides; the arrays hold the same input. The flags are those of a case,
// or of a pair of the chain: counted only where count is set.
void compare_one(TransformTally* tally, const TransformCase& where, int16_t direction, unsigned* x87_flags_of_pair,
                 unsigned* software_flags_of_pair, bool count)
{
    unsigned flags = 0;
    const int16_t x87_result = side->transform(first_array, where.n, direction, &flags);
    *x87_flags_of_pair |= flags & side->compared_flags;
    sx_flags = 0;
    const int16_t software_result = software_transform(second_array, where.n, direction);
    *software_flags_of_pair |= sx_flags & side->compared_flags;
    platform_stop_point();
    if (!count) return;
    ++tally->compared;
    int32_t word = -1;
    for (unsigned c = 0; c < 2u * static_cast<unsigned>(where.n); ++c) {
        if (bits_of(sample_component(first_array, c)) != bits_of(sample_component(second_array, c))) {
            word = static_cast<int32_t>(c);
            break;
        }
    }
    if (word < 0 && x87_result == software_result && *x87_flags_of_pair == *software_flags_of_pair) return;
    TransformDifference difference{where, word, 0, 0, *x87_flags_of_pair, *software_flags_of_pair, 0, 0};
    if (word >= 0) {
        difference.x87_bits = bits_of(sample_component(first_array, static_cast<unsigned>(word)));
        difference.software_bits = bits_of(sample_component(second_array, static_cast<unsigned>(word)));
    }
    if (tally->different++ == 0) tally->first = difference;
    if (word >= 0 && tally->first_in_words.word < 0) tally->first_in_words = difference;
}

}  // namespace

bool transform_buffers_open()
{
    const size_t array_bytes = static_cast<size_t>(CHECK_MAX_POINTS) * sizeof(ComplexSample);
    const size_t align = CHECK_MAX_POINTS == FFT_MAX_POINTS ? FFT_MAX_PLACEMENT_ALIGN : 0;
    block = platform_alloc_zeroed(2 * array_bytes + align, 1);
    if (block == nullptr) return false;
    const uintptr_t mask = align == 0 ? 0 : align - 1;
    first_array = reinterpret_cast<ComplexSample*>((reinterpret_cast<uintptr_t>(block) + mask) & ~mask);
    second_array = first_array + CHECK_MAX_POINTS;
    return true;
}

void transform_buffers_close()
{
    platform_release(block);
    block = nullptr;
}

void compare_transforms(const X87Side* x87, TransformTally* tally)
{
    side = x87;
    if (DRAVOLIN_TANGENT_FROM_FPTAN) sx_tangent_source = machine_tangent;
    const size_t chain_bytes = static_cast<size_t>(KERNEL_CHAIN_POINTS) * sizeof(ComplexSample);
    for (const InputRange range : KERNEL_INPUT_RANGES) {
        for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= CHECK_MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
            for (const int16_t direction : KERNEL_INPUT_DIRECTIONS) {
                const size_t bytes = static_cast<size_t>(n) * sizeof(ComplexSample);
                fill_kernel_input(first_array, n, range);
                std::memcpy(second_array, first_array, bytes);
                unsigned x87_flags_of_case = 0, software_flags_of_case = 0;
                compare_one(tally, TransformCase{range, n, direction, 0}, direction, &x87_flags_of_case,
                            &software_flags_of_case, true);
            }
        }
    }
    // The timed loop's chain: each side carries its own output into the next pair.
    fill_kernel_input(first_array, KERNEL_CHAIN_POINTS, INPUT_SIGNAL);
    std::memcpy(second_array, first_array, chain_bytes);
    for (int pair = 1; pair <= CHAIN_PAIRS; ++pair) {
        const TransformCase where{INPUT_SIGNAL, KERNEL_CHAIN_POINTS, FFT_FORWARD, pair};
        unsigned x87_flags_of_pair = 0, software_flags_of_pair = 0;
        compare_one(tally, where, FFT_FORWARD, &x87_flags_of_pair, &software_flags_of_pair, false);
        compare_one(tally, where, FFT_INVERSE, &x87_flags_of_pair, &software_flags_of_pair, true);
        // From the first difference on, the two chains are no longer the same input.
        if (tally->different != 0 && tally->first.where.pair != 0) break;
    }
    sx_tangent_source = nullptr;
}

void hold_transforms_to_hashes(TransformTally* tally)
{
    for (const InputRange range : KERNEL_INPUT_RANGES) {
        for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= CHECK_MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
            for (const int16_t direction : KERNEL_INPUT_DIRECTIONS) {
                fill_kernel_input(first_array, n, range);
                const int16_t result = transform(first_array, n, direction);
                tally_hash(tally, TransformCase{range, n, direction, 0}, static_cast<uint8_t>(range), direction,
                           result, first_array);
            }
        }
    }
    fill_kernel_input(first_array, KERNEL_CHAIN_POINTS, INPUT_SIGNAL);
    for (int pair = 1; pair <= CHAIN_PAIRS; ++pair) {
        int16_t result = transform(first_array, KERNEL_CHAIN_POINTS, FFT_FORWARD);
        if (result == FFT_OK) result = transform(first_array, KERNEL_CHAIN_POINTS, FFT_INVERSE);
        if (pair_is_held(pair)) {
            tally_hash(tally, TransformCase{INPUT_SIGNAL, KERNEL_CHAIN_POINTS, FFT_FORWARD, pair}, CHAIN_ENTRY,
                       static_cast<int16_t>(pair), result, first_array);
        }
    }
}
