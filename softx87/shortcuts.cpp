// The shortcuts' long forms, for the operands their fast paths leave out: zeros,
// subnormals, infinities, NaNs, the largest exponents, and far-apart exponents.
#include "softx87/softx87.h"

namespace sx_detail {

float float_sum_slow(uint32_t a, uint32_t b)
{
    return sx_to_float(from_float_bits(a) + from_float_bits(b));
}

float float_difference_slow(uint32_t a, uint32_t b)
{
    return sx_to_float(from_float_bits(a) - from_float_bits(b));
}

SoftX87 wide_difference_slow(uint32_t a, uint32_t b) { return from_float_bits(a) - from_float_bits(b); }

}  // namespace sx_detail
