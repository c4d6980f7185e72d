// The complex FFT kernel over the build's extended type: the program's only instance
// (two on 32-bit x86, the second built for SSE2). The instances over the other x87 are in
// complex_fft_variants.cpp, outside the program.
#include "kernel/complex_fft.h"

#include "config/arithmetic.h"
#include "extended/extended.h"
#include "complex_fft_softx87.h"
#include "kernel/complex_fft_sse2.h"

#if DRAVOLIN_KERNEL_SSE2_CLONE
// The instance built for any processor of the target; complex_fft's own where the
// processor has no SSE2.
int16_t complex_fft_without_sse2(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<Extended, complex_fft_detail::KernelLoops<Extended>>(samples, n, direction);
}

// __builtin_cpu_supports reads what the compiler's runtime found out about the processor
// once, at start-up: a load and a test per call.
int16_t complex_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    if (__builtin_cpu_supports("sse2")) return complex_fft_sse2(samples, n, direction);
    return complex_fft_without_sse2(samples, n, direction);
}
#else
int16_t complex_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<Extended, complex_fft_detail::KernelLoops<Extended>>(samples, n, direction);
}
#endif
