// Raises one kind of floating-point fault in the real environment, for the fault report
// checks on every target: "overflow", "invalid" or "division". Prints "pending" first,
// unflushed, so the check can see that the report flushed it.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kernel/complex_fft.h"
#include "platform/platform.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const float inf = INFINITY;  // formed before the traps are on
    std::setvbuf(stdout, nullptr, _IOFBF, 4096);
    std::fputs("pending", stdout);
    platform_fp_setup();

    if (std::strcmp(argv[1], "overflow") == 0) {
        ComplexSample x[4] = {{FLT_MAX, FLT_MAX}, {0, 0}, {FLT_MAX, FLT_MAX}, {0, 0}};
        complex_fft(x, 4, FFT_FORWARD);  // FLT_MAX + FLT_MAX overflows when it is stored
    } else if (std::strcmp(argv[1], "invalid") == 0) {
        ComplexSample x[4] = {{inf, 0}, {0, 0}, {inf, 0}, {0, 0}};
        complex_fft(x, 4, FFT_FORWARD);  // inf - inf
    } else if (std::strcmp(argv[1], "division") == 0) {
        volatile long double zero = 0;
        volatile long double quotient = 1.0L / zero;
        (void)quotient;
    } else {
        return 2;
    }
    platform_fp_checkpoint();
    return 0;  // no fault was reported: the check fails
}
