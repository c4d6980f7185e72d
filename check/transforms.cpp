// The transforms of the check, side by side or against an x87's hashes.
#include "transforms.h"

#include <cstddef>
#include <cstring>

#include "x87_side.h"
#include "config/arithmetic.h"
#include "kernel/complex_fft_variants.h"
#include "platform/platform.h"
#include "softx87/bits.h"
#include "softx87/softx87.h"

namespace {

// An x87's output hash and flags of one case, or of the chain after a pair.
struct ReferenceHash {
    uint8_t range;  // an InputRange; CHAIN_ENTRY for the chain
    uint8_t flags;  // as tests/kernel_flags.txt gives them
    int16_t n;
    int16_t direction_or_pair;  // a case's direction; the chain's pair
    uint64_t hash;
};
constexpr uint8_t CHAIN_ENTRY = 0xFF;

// The flags held to the table's: all six, but where the build's float arithmetic is the
// software x87's own (DOS), whose float steps then raise their underflow and denormal
// flags among the kernel's, which the table's x87 left to SSE.
#if defined(_SOFT_FLOAT)
constexpr unsigned HELD_FLAGS = 0x3Fu & ~(SX_UNDERFLOW | SX_DENORMAL);
#else
constexpr unsigned HELD_FLAGS = 0x3Fu;
#endif

// tests/kernel_hashes.txt and tests/kernel_flags.txt, written by the hardware x87, as the
// build turned them into a table.
constexpr ReferenceHash REFERENCE_HASHES[] = {
#include "reference_hashes.inc"
};

void* block;
ComplexSample* first_array;
ComplexSample* second_array;

// The x87's entry for a case, or null where the table has none (sizes beyond this
// build's, pairs of the chain the file does not hold).
const ReferenceHash* reference_hash(uint8_t range, int16_t n, int16_t direction_or_pair)
{
    for (const ReferenceHash& entry : REFERENCE_HASHES) {
        if (entry.range == range && entry.n == n && entry.direction_or_pair == direction_or_pair) return &entry;
    }
    return nullptr;
}

// One case's output and flags held to the x87's, where the table holds the case.
void tally_hash(TransformTally* tally, const TransformCase& where, int16_t result, const ComplexSample* samples,
                unsigned flags)
{
    const bool chain = where.pair != 0;
    const ReferenceHash* want = reference_hash(chain ? CHAIN_ENTRY : static_cast<uint8_t>(where.range), where.n,
                                               static_cast<int16_t>(chain ? where.pair : where.direction));
    if (want == nullptr) return;
    const uint64_t got = result == FFT_OK ? hash_samples(samples, where.n) : static_cast<uint64_t>(result);
    ++tally->compared;
    if (got == want->hash && (flags & HELD_FLAGS) == (want->flags & HELD_FLAGS)) return;
    if (tally->different++ == 0) {
        tally->first = TransformDifference{where, -1, 0, 0, want->flags, flags, got, want->hash};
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

// One case on both sides; the arrays hold the same input. The flags are those of a case,
// or of a pair of the chain, each side's all six: counted only where count is set, the
// software side's held to the x87's table too.
void compare_one(TransformTally* tally, TransformTally* software_held, const TransformCase& where, int16_t direction,
                 unsigned* x87_flags_of_pair, unsigned* software_flags_of_pair, bool count)
{
    unsigned flags = 0;
    const int16_t x87_result = side->transform(first_array, where.n, direction, &flags);
    *x87_flags_of_pair |= flags;
    sx_flags = 0;
    const int16_t software_result = software_transform(second_array, where.n, direction);
    *software_flags_of_pair |= sx_flags & 0x3Fu;
    platform_stop_point();
    if (!count) return;
    tally_hash(software_held, where, software_result, second_array, *software_flags_of_pair);
    ++tally->compared;
    int32_t component = -1;
    for (unsigned c = 0; c < 2u * static_cast<unsigned>(where.n); ++c) {
        if (float_bits(sample_component(first_array, c)) != float_bits(sample_component(second_array, c))) {
            component = static_cast<int32_t>(c);
            break;
        }
    }
    const unsigned x87_flags = *x87_flags_of_pair & side->compared_flags;
    const unsigned software_flags = *software_flags_of_pair & side->compared_flags;
    if (component < 0 && x87_result == software_result && x87_flags == software_flags) return;
    TransformDifference difference{where, component, 0, 0, x87_flags, software_flags, 0, 0};
    if (component >= 0) {
        difference.x87_bits = float_bits(sample_component(first_array, static_cast<unsigned>(component)));
        difference.software_bits = float_bits(sample_component(second_array, static_cast<unsigned>(component)));
    }
    if (tally->different++ == 0) tally->first = difference;
    if (component >= 0 && tally->first_in_components.component < 0) tally->first_in_components = difference;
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

void compare_transforms(const X87Side* x87, TransformTally* side_by_side, TransformTally* software_held)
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
                compare_one(side_by_side, software_held, TransformCase{range, n, direction, 0}, direction,
                            &x87_flags_of_case, &software_flags_of_case, true);
            }
        }
    }
    // The timed loop's chain: each side carries its own output into the next pair.
    fill_kernel_input(first_array, KERNEL_CHAIN_POINTS, INPUT_SIGNAL);
    std::memcpy(second_array, first_array, chain_bytes);
    for (int pair = 1; pair <= CHAIN_PAIRS; ++pair) {
        const TransformCase where{INPUT_SIGNAL, KERNEL_CHAIN_POINTS, FFT_FORWARD, pair};
        unsigned x87_flags_of_pair = 0, software_flags_of_pair = 0;
        compare_one(side_by_side, software_held, where, FFT_FORWARD, &x87_flags_of_pair, &software_flags_of_pair,
                    false);
        compare_one(side_by_side, software_held, where, FFT_INVERSE, &x87_flags_of_pair, &software_flags_of_pair,
                    true);
        // From the first difference on, the two chains are no longer the same input.
        if (side_by_side->different != 0 && side_by_side->first.where.pair != 0) break;
    }
    sx_tangent_source = nullptr;
}

void hold_transforms_to_hashes(TransformTally* tally)
{
    for (const InputRange range : KERNEL_INPUT_RANGES) {
        for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= CHECK_MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
            for (const int16_t direction : KERNEL_INPUT_DIRECTIONS) {
                fill_kernel_input(first_array, n, range);
                sx_flags = 0;
                const int16_t result = transform(first_array, n, direction);
                tally_hash(tally, TransformCase{range, n, direction, 0}, result, first_array, sx_flags & 0x3Fu);
            }
        }
    }
    fill_kernel_input(first_array, KERNEL_CHAIN_POINTS, INPUT_SIGNAL);
    for (int pair = 1; pair <= CHAIN_PAIRS; ++pair) {
        sx_flags = 0;
        int16_t result = transform(first_array, KERNEL_CHAIN_POINTS, FFT_FORWARD);
        if (result == FFT_OK) result = transform(first_array, KERNEL_CHAIN_POINTS, FFT_INVERSE);
        tally_hash(tally, TransformCase{INPUT_SIGNAL, KERNEL_CHAIN_POINTS, FFT_FORWARD, pair}, result, first_array,
                   sx_flags & 0x3Fu);
    }
}
