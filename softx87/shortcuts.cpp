// The shortcuts' long forms, for the operands their fast paths leave out: zeros,
// subnormals, infinities, NaNs, the largest exponents, and far-apart exponents.
#include "softx87/softx87.h"

namespace sx_detail {

float float_sum_slow(float a, float b) { return sx_to_float(sx_from_float(a) + sx_from_float(b)); }
float float_difference_slow(float a, float b) { return sx_to_float(sx_from_float(a) - sx_from_float(b)); }
SoftX87 wide_difference_slow(float a, float b) { return sx_from_float(a) - sx_from_float(b); }

}  // namespace sx_detail
