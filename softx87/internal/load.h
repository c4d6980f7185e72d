// Loads from float and double, as fld m32 / m64 does: the inline path of a normal value,
// and load.cpp for zeros, subnormals, infinities and NaNs.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

SoftX87 from_float_bits_special(uint32_t bits);
SoftX87 from_double_bits_special(uint64_t bits);

inline SoftX87 from_float_bits(uint32_t bits)
{
    uint32_t f = (bits >> 23) & 0xFF;
    if (SX_UNLIKELY(f - 1 >= 254)) return returned(from_float_bits_special(bits));
    return pack(bits >> 31, static_cast<int32_t>(f) + FLOAT_REBIAS,
                static_cast<uint64_t>(bits & 0x7FFFFFu) << 40 | INTEGER_BIT);
}

inline SoftX87 from_double_bits(uint64_t bits)
{
    uint32_t f = static_cast<uint32_t>(bits >> 52) & 0x7FF;
    if (SX_UNLIKELY(f - 1 >= 2046)) return returned(from_double_bits_special(bits));
    return pack(static_cast<unsigned>(bits >> 63), static_cast<int32_t>(f) + DOUBLE_REBIAS, (bits << 11) | INTEGER_BIT);
}

}  // namespace sx_detail
