// The kernel's instances over the hardware and the software x87, for the tests and
// benchmarks that compare the two; built as the program's kernel is.
#include "kernel/complex_fft_variants.h"

#include "extended/extended.h"
#include "complex_fft_softx87.h"

namespace complex_fft_detail {
unsigned long fused_kernel_separate_butterflies = 0;
unsigned long lane_kernel_refused_butterflies = 0;
}

int16_t complex_fft_software_x87(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<SoftX87, complex_fft_detail::SoftX87Loops>(samples, n, direction);
}

int16_t complex_fft_software_x87_separate(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<SoftX87, complex_fft_detail::SoftX87Separate>(samples, n, direction);
}

int16_t complex_fft_software_x87_counted(ComplexSample* samples, int16_t n, int16_t direction,
                                         unsigned long* separate_butterflies)
{
    using namespace complex_fft_detail;
    fused_kernel_separate_butterflies = 0;
    lane_kernel_refused_butterflies = 0;
    int16_t result;
    if constexpr (DRAVOLIN_SOFTX87_FUSED != 0) {
        result = complex_fft_over<SoftX87, SoftX87Fused<true>>(samples, n, direction);
    } else {
        result = complex_fft_over<SoftX87, SoftX87Separate>(samples, n, direction);
        if (result == FFT_OK) fused_kernel_separate_butterflies = (static_cast<unsigned>(n) / 2) * stage_count(n);
    }
    *separate_butterflies = fused_kernel_separate_butterflies;
    return result;
}

unsigned long software_x87_lane_refusals() { return complex_fft_detail::lane_kernel_refused_butterflies; }

void software_x87_stage_columns(ComplexSample* x, unsigned count, unsigned le, SoftX87 wr, SoftX87 wi,
                                bool fused, unsigned long* separate_butterflies)
{
    using namespace complex_fft_detail;
    fused_kernel_separate_butterflies = 0;
    lane_kernel_refused_butterflies = 0;
    if (fused) {
        untwiddled_column(SoftX87Fused<true>{}, x, count, le, le / 2);
        twiddled_columns(SoftX87Fused<true>{}, x, count, le, le / 2, wr, wi);
    } else {
        untwiddled_column(SoftX87Separate{}, x, count, le, le / 2);
        twiddled_columns(SoftX87Separate{}, x, count, le, le / 2, wr, wi);
    }
    *separate_butterflies = fused_kernel_separate_butterflies;
}

#if DRAVOLIN_LONG_DOUBLE_IS_X87
int16_t complex_fft_hardware_x87(ComplexSample* samples, int16_t n, int16_t direction)
{
    return complex_fft_over<long double>(samples, n, direction);
}
#endif
