// The kernel's exception flags as one line per case of tests/kernel_hashes.txt: the same
// name, size and third field, then the flags raised (two hexadecimal digits, numbered as
// the x87 status word numbers them; for the chain, those of the pair's two transforms).
// Where the build computes on the x87 the unit's, read through the check's x87 side;
// elsewhere the software x87's. Every build must print tests/kernel_flags.txt exactly,
// which the hardware x87 build wrote; dravolin-check holds its software x87 to it.
//
// Regenerate the file from the release preset after a change that is meant to change the
// kernel's flags:
//   build/tests/kernel_flags > tests/kernel_flags.txt
#include <cstddef>
#include <cstdint>

#include "check/kernel_inputs.h"
#include "check/x87_side.h"
#include "kernel/complex_fft.h"
#include "measure/signal_generator.h"
#include "platform/platform.h"
#include "softx87/softx87.h"
#include "start/console_text.h"
#include "start/program_start.h"

namespace {

const X87Side* x87;

// One transform as the program runs it, its flags added to *flags.
int16_t transform(ComplexSample* samples, int16_t n, int16_t direction, unsigned* flags)
{
    if (x87 != nullptr) {
        unsigned raised = 0;
        const int16_t result = x87->transform(samples, n, direction, &raised);
        *flags |= raised;
        return result;
    }
    sx_flags = 0;
    const int16_t result = complex_fft(samples, n, direction);
    platform_fp_checkpoint();
    *flags |= sx_flags & 0x3Fu;
    return result;
}

void put_case(const char* name, int16_t n, int32_t third, unsigned flags)
{
    text_put(name);
    text_put(" ");
    text_put_decimal(n);
    text_put(" ");
    text_put_decimal(third);
    text_put(" ");
    text_put_hex(flags, 2);
    text_put("\n");
}

}  // namespace

int main()
{
    program_start("kernel_flags");
    if (!platform_console_open()) return RUN_STATUS_OUTPUT_FAILED;
    x87 = check_x87_side();
    const size_t bytes = static_cast<size_t>(FFT_MAX_POINTS) * sizeof(ComplexSample);
    void* block = platform_alloc_zeroed(bytes + FFT_MAX_PLACEMENT_ALIGN, 1);
    if (block == nullptr) {
        platform_error_write("kernel_flags: out of memory\n");
        return RUN_STATUS_NO_BUFFER;
    }
    const uintptr_t mask = FFT_MAX_PLACEMENT_ALIGN - 1;
    ComplexSample* samples = reinterpret_cast<ComplexSample*>((reinterpret_cast<uintptr_t>(block) + mask) & ~mask);
    for (const InputRange input : KERNEL_INPUT_RANGES) {
        for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= FFT_MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
            for (const int16_t direction : KERNEL_INPUT_DIRECTIONS) {
                fill_kernel_input(samples, n, input);
                unsigned flags = 0;
                transform(samples, n, direction, &flags);
                put_case(input_range_name(input), n, direction, flags);
            }
        }
    }
    // The timed loop's chain, 256 pairs as the hash file holds it.
    fill_test_signal(samples, KERNEL_CHAIN_POINTS);
    for (int pair = 1; pair <= 256; ++pair) {
        unsigned flags = 0;
        transform(samples, KERNEL_CHAIN_POINTS, FFT_FORWARD, &flags);
        transform(samples, KERNEL_CHAIN_POINTS, FFT_INVERSE, &flags);
        if (kernel_chain_pair_held(pair)) put_case("loop", KERNEL_CHAIN_POINTS, pair, flags);
    }
    platform_release(block);
    if (!text_flush()) {
        platform_error_write("kernel_flags: cannot write standard output\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    return RUN_STATUS_DONE;
}
