// Runs a number of the timed loop's pairs (a 1024-point forward and inverse transform of
// the test signal, each call's outputs the next one's inputs) through one instance of the
// kernel, and nothing else: the program callgrind_pairs.py counts instructions in.
//
//     dravolin_kernel_pairs hardware|fused|separate|fused-<lane> PAIRS
//
// fused-nolane, fused-scalar, fused-avx2, fused-avx512: the fused instance with that lane
// of the rounding test forced (softx87/butterfly_fma.h).
//
// Exit status 0, or 2 for an instance this build does not have or a bad argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/complex_fft_variants.h"
#include "measure/signal_generator.h"
#include "softx87/butterfly_fma.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s hardware|fused|separate PAIRS\n", argv[0]);
        return 2;
    }
    TransformRoutine fft = nullptr;
    if (std::strcmp(argv[1], "fused") == 0) fft = complex_fft_software_x87;
    if (std::strcmp(argv[1], "separate") == 0) fft = complex_fft_software_x87_separate;
#if DRAVOLIN_LONG_DOUBLE_IS_X87
    if (std::strcmp(argv[1], "hardware") == 0) fft = complex_fft_hardware_x87;
#endif
    static const char* const lanes[] = {"fused-nolane", "fused-scalar", "fused-avx2", "fused-avx512"};
    for (int lane = 0; lane < 4; ++lane) {
        if (std::strcmp(argv[1], lanes[lane]) == 0 && sx_fma_force(static_cast<SxFmaLaneKind>(lane)))
            fft = complex_fft_software_x87;
    }
    const long pairs = std::strtol(argv[2], nullptr, 10);
    if (fft == nullptr || pairs < 0) {
        std::fprintf(stderr, "%s: no instance %s in this build, or a bad count\n", argv[0], argv[1]);
        return 2;
    }
    static ComplexSample x[1024];
    fill_test_signal(x, 1024);
    for (long pair = 0; pair < pairs; ++pair) {
        fft(x, 1024, FFT_FORWARD);
        fft(x, 1024, FFT_INVERSE);
    }
    unsigned bits;
    std::memcpy(&bits, &x[1].re, sizeof bits);
    std::printf("%08x\n", bits);  // the work is used
    return 0;
}
