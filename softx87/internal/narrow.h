// The binary formats a value is stored to, and the shared rounding for them.
#pragma once

#include "softx87/softx87.h"

namespace sx_detail {

struct NarrowFormat {
    int fraction_bits;  // 23 or 52
    int sign_shift;     // 31 or 63
    int32_t max_field;  // the largest finite exponent field: 254 or 2046
    int32_t rebias;     // format exponent field = this format's field + rebias
};

constexpr NarrowFormat FLOAT_FORMAT = {23, 31, 254, FLOAT_REBIAS};
constexpr NarrowFormat DOUBLE_FORMAT = {52, 63, 2046, DOUBLE_REBIAS};

uint64_t narrow_finite(SoftX87 a, const NarrowFormat& format, unsigned* raised);
uint64_t narrow_special(SoftX87 a, const NarrowFormat& format);

}  // namespace sx_detail
