// Non-finite values, told by their bits, end the run as the fault they show.
#include "driver/finite_check.h"

#include "driver/accuracy_check.h"
#include "driver/run_state.h"
#include "platform/platform.h"
#include "softx87/bits.h"

namespace {

// An all-ones exponent: an infinity with a zero significand, a NaN otherwise.
unsigned kind_of_bits(uint64_t exponent, uint64_t significand, uint64_t all_ones)
{
    if (exponent != all_ones) return 0;
    return significand == 0 ? X87_FLAG_OVERFLOW : X87_FLAG_INVALID;
}

// Overflow outranks invalid: an infinity met by another (inf - inf) gives a NaN, so
// where both are left, the infinity came first.
unsigned worse(unsigned a, unsigned b)
{
    return (a | b) & X87_FLAG_OVERFLOW ? X87_FLAG_OVERFLOW : a | b;
}

void report_if_any(unsigned kind)
{
    if (kind != 0) platform_fp_fault(kind);
}

}  // namespace

unsigned nonfinite_floats(const float* values, size_t count)
{
    unsigned kind = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t bits = float_bits(values[i]);
        kind = worse(kind, kind_of_bits(bits >> 23 & 0xFF, bits & 0x7FFFFF, 0xFF));
    }
    return kind;
}

unsigned nonfinite_doubles(const double* values, size_t count)
{
    unsigned kind = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t bits = double_bits(values[i]);
        kind = worse(kind, kind_of_bits(bits >> 52 & 0x7FF, bits & 0xFFFFFFFFFFFFFULL, 0x7FF));
    }
    return kind;
}

void finite_check_after_accuracy()
{
    const float* components = reinterpret_cast<const float*>(samples);
    report_if_any(worse(nonfinite_doubles(&error_sum, 1),
                        nonfinite_floats(components, 2 * static_cast<size_t>(SAMPLE_BUFFER_POINTS))));
}

void finite_check_after_speed()
{
    const float* components = reinterpret_cast<const float*>(samples);
    const double figures[] = {time_per_fft, elapsed};
    report_if_any(worse(worse(nonfinite_floats(&speed, 1), nonfinite_doubles(figures, 2)),
                        nonfinite_floats(components, 2 * static_cast<size_t>(SAMPLE_BUFFER_POINTS))));
}
