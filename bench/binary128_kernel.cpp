// The kernel's one source instantiated over binary128; built with the kernel's speed
// options, as kernel/complex_fft.cpp is.
#include "bench/binary128_kernel.h"

#if DRAVOLIN_HAVE_BINARY128
#include "kernel/complex_fft_generic.h"

int16_t complex_fft_binary128(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<Binary128>(samples, n, direction);
}
#endif
