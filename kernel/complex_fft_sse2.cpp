// The program's kernel once more, built for 32-bit x86 processors that have SSE2
// (options in kernel/CMakeLists.txt); complex_fft calls it where the processor has them.
//
// Only the work outside the extended arithmetic moves: the float sums and differences
// of the butterflies (a float +- a float rounded once to float is the same bits in SSE
// as on the x87, 64 >= 2 * 24 + 2), the scaling by 1/n (a power of two: one rounding
// either way) and the 64-bit moves of the permutation. Every extended value is still
// long double, on the x87. The differential test runs both instances.
#include "kernel/complex_fft_sse2.h"

#include "extended/extended.h"
#include "complex_fft_softx87.h"

// flatten: everything the kernel calls is inlined here, so this file leaves no
// out-of-line copy of a shared inline function (a helper of the generic source, an ext_
// function) that the linker could pick for the instance built for any processor, which
// would then run SSE2 code where there is none. A test reads this object's symbols.
__attribute__((flatten)) int16_t complex_fft_sse2(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<Extended, complex_fft_detail::KernelLoops<Extended>>(samples, n, direction);
}
