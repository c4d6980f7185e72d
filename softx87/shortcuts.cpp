// The shortcuts' long forms, for the operands their fast paths leave out: zeros,
// subnormals, infinities, NaNs, the largest exponents, and far-apart exponents.
#include "softx87/softx87.h"

namespace sx_detail {

float float_sum_long_form(uint32_t a, uint32_t b)
{
    return sx_to_float(from_float_bits(a) + from_float_bits(b));
}

float float_difference_long_form(uint32_t a, uint32_t b)
{
    return sx_to_float(from_float_bits(a) - from_float_bits(b));
}

SoftX87 wide_difference_long_form(uint32_t a, uint32_t b) { return from_float_bits(a) - from_float_bits(b); }

#if !defined(_SOFT_FLOAT)  // without a floating-point unit the shortcuts are the long forms
// When the exponents are within 29 the double sum is the exact sum; beyond, the smaller
// operand is below half an ulp of the larger and the result is always inexact.
void raise_float_sum_inexact(uint32_t bits_a, uint32_t bits_b, uint32_t bits_r)
{
    int32_t fa = static_cast<int32_t>((bits_a >> 23) & 0xFF), fb = static_cast<int32_t>((bits_b >> 23) & 0xFF);
    int32_t gap = fa > fb ? fa - fb : fb - fa;
    double exact = static_cast<double>(bits_float(bits_a)) + static_cast<double>(bits_float(bits_b));
    raise_inexact(gap > 29 || static_cast<double>(bits_float(bits_r)) != exact);
}
#endif

}  // namespace sx_detail
