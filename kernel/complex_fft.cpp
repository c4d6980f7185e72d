// The complex FFT kernel over the build's extended type, and its instances over the
// hardware and the software x87 for the tests and benchmarks that compare the two.
#include "kernel/complex_fft.h"

#include "kernel/complex_fft_generic.h"
#include "kernel/complex_fft_variants.h"

int16_t complex_fft(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<Extended>(samples, n, direction);
}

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
