// The kernel's instances over the hardware and the software x87, for the tests and
// benchmarks that compare the two; built as the program's kernel is.
#include "kernel/complex_fft_variants.h"

#include "extended/extended.h"
#include "complex_fft_generic.h"

int16_t complex_fft_software_x87(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<SoftX87>(samples, n, direction);
}

int16_t complex_fft_software_x87_separate(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<SoftX87, false>(samples, n, direction);
}

#if DRAVOLIN_LONG_DOUBLE_IS_X87
int16_t complex_fft_hardware_x87(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<long double>(samples, n, direction);
}
#endif
