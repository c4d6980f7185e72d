// The kernel's output bits as one line per case: a name and a 64-bit hash. Every build
// must print tests/kernel_hashes.txt exactly, which the hardware x87 build wrote, so that
// every target is held to the x87 itself, bit for bit, and not only to the reference.
//
// Regenerate the file from a native x86 build that computes on the hardware x87 (the
// release preset) after a change that is meant to change the kernel's bits:
//   build/tests/kernel_hashes > tests/kernel_hashes.txt
//
// Written for every port, DOS and WebAssembly included: it prints through the port
// layer's console functions only, formats its numbers with format/, takes its buffer
// from the port layer, and uses no other library. A target short of memory builds it with
// DRAVOLIN_HASH_MAX_POINTS lower (a power of two from 1024 up): it then prints the
// file's lines of the sizes up to that one, and the check compares those. Where the
// software x87 has lanes of its rounding test (softx87/butterfly_fma.h), an argument
// 0 .. 3 forces one (SxFmaLaneKind) where the processor has it, so that each is held to
// the same file; without one, or with one it lacks, the processor's own.
#include <cstddef>
#include <cstdint>

#include "check/kernel_inputs.h"
#include "kernel/complex_fft.h"
#include "measure/signal_generator.h"
#include "platform/platform.h"
#include "start/console_text.h"
#include "start/program_start.h"
#if __has_include("softx87/butterfly_fma.h")
#include "softx87/butterfly_fma.h"
#endif

#ifndef DRAVOLIN_HASH_MAX_POINTS
#define DRAVOLIN_HASH_MAX_POINTS 8192
#endif
// Pairs of the chain that repeats the timed loop's forward and inverse transforms.
#ifndef DRAVOLIN_HASH_CHAIN_PAIRS
#define DRAVOLIN_HASH_CHAIN_PAIRS 256
#endif

namespace {

constexpr int16_t MAX_POINTS = DRAVOLIN_HASH_MAX_POINTS;
constexpr int CHAIN_PAIRS = DRAVOLIN_HASH_CHAIN_PAIRS;
static_assert(MAX_POINTS >= KERNEL_CHAIN_POINTS && MAX_POINTS <= FFT_MAX_POINTS && (MAX_POINTS & (MAX_POINTS - 1)) == 0,
              "the largest size is a power of two from 1024 to 8192");

// One line: name, size, a third field (direction or pair count), the hash, or the
// kernel's result code where it refused.
void put_case(const char* name, int16_t n, int32_t third, int16_t result, const ComplexSample* samples)
{
    text_put(name);
    text_put(" ");
    text_put_decimal(n);
    text_put(" ");
    text_put_decimal(third);
    text_put(" ");
    if (result == FFT_OK) {
        text_put_hex(hash_samples(samples, n), 16);
    } else {
        text_put("refused ");
        text_put_decimal(result);
    }
    text_put("\n");
}

int16_t transform(ComplexSample* samples, int16_t n, int16_t direction)
{
    const int16_t result = complex_fft(samples, n, direction);
    platform_fp_checkpoint();  // as the program does after each transform
    return result;
}

// The timed loop's transforms on the test signal: the error of each pair carries into the
// next. A line after pair 1, 2, 4, ... and after the check's last (kernel_chain_pair_held).
void run_chain(ComplexSample* samples)
{
    fill_test_signal(samples, KERNEL_CHAIN_POINTS);
    for (int pair = 1; pair <= CHAIN_PAIRS; ++pair) {
        int16_t result = transform(samples, KERNEL_CHAIN_POINTS, FFT_FORWARD);
        if (result == FFT_OK) result = transform(samples, KERNEL_CHAIN_POINTS, FFT_INVERSE);
        if (kernel_chain_pair_held(pair) || result != FFT_OK) put_case("loop", KERNEL_CHAIN_POINTS, pair, result, samples);
        if (result != FFT_OK) return;
    }
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(SX_FMA_LANES) && SX_FMA_LANES
    if (argc > 1 && argv[1][0] >= '0' && argv[1][0] <= '3' && argv[1][1] == '\0')
        sx_fma_force(static_cast<SxFmaLaneKind>(argv[1][0] - '0'));
#else
    (void)argc;
    (void)argv;
#endif
    // The program's own environment: a 64-bit significand on every target, and a fault,
    // the hardware's or the software x87's, ends the run with its report.
    program_start("kernel_hashes");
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

    for (const InputRange input : KERNEL_INPUT_RANGES) {
        for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
            for (const int16_t direction : KERNEL_INPUT_DIRECTIONS) {
                fill_kernel_input(samples, n, input);
                put_case(input_range_name(input), n, direction, transform(samples, n, direction), samples);
            }
        }
    }
    run_chain(samples);

    platform_release(block);
    if (!text_flush()) {
        platform_error_write("kernel_hashes: cannot write standard output\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    return RUN_STATUS_DONE;
}
