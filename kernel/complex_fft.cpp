// The complex FFT kernel over the build's extended type, and its instances over the
// hardware and the software x87 for the tests and benchmarks that compare the two.
#include "kernel/complex_fft.h"

#include "kernel/complex_fft_generic.h"
#include "kernel/complex_fft_variants.h"

#if DRAVOLIN_KERNEL_SSE2_CLONE
// The instance built for any processor of the target; complex_fft's own where the
// processor has no SSE2.
int16_t complex_fft_without_sse2(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<Extended>(samples, n, direction);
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
    return complex_fft_over<Extended>(samples, n, direction);
}
#endif

int16_t complex_fft_software_x87(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<SoftX87>(samples, n, direction);
}

#if DRAVOLIN_HAVE_HARDWARE_X87
int16_t complex_fft_hardware_x87(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<long double>(samples, n, direction);
}
#endif
