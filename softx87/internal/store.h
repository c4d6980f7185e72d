// Stores to float and double, as fstp m32 / m64 does: the inline path of a normal value in
// the format's normal range, and store.cpp for every other value.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

uint64_t store_finite(SoftX87 a, const BinaryFormat& format, unsigned* raised);
uint64_t store_special(SoftX87 a, const BinaryFormat& format);


// The store to float of everything but a normal value in float's normal range; its
// operand as words, for the reason given at products_long_form.
uint32_t to_float_bits_special(uint32_t sign_exponent, uint64_t significand);
uint64_t to_double_bits_special(SoftX87 a);

// Overflow of a store to float from a normal exponent: infinity, raising overflow and
// inexact (a fault where the handler is installed).
uint32_t to_float_overflow(uint32_t infinity_bits);

inline uint32_t to_float_bits(SoftX87 a)
{
    // A normal value whose exponent is a float's normal one: round off 40 bits. The
    // increment carries into the exponent field by itself, up to infinity at the top.
    uint32_t f = static_cast<uint32_t>(exponent_of(a) - FLOAT_REBIAS);
    if (SX_UNLIKELY(f - 1 >= 254 || static_cast<int64_t>(a.significand) >= 0)) {
        return to_float_bits_special(a.sign_exponent, a.significand);
    }
    uint64_t m = a.significand;
    uint32_t bits = (static_cast<uint32_t>(sign_of(a)) << 31) + ((f - 1) << 23) + static_cast<uint32_t>(m >> 40);
    uint64_t low = m & 0xFFFFFFFFFFu;
    bits += low > 0x8000000000u - ((m >> 40) & 1);  // never with low == 0
    if (SX_UNLIKELY((bits & 0x7F800000u) == 0x7F800000u)) return to_float_overflow(bits);
    raise_inexact(low != 0);
    return bits;
}

inline uint64_t to_double_bits(SoftX87 a)
{
    uint32_t f = static_cast<uint32_t>(exponent_of(a) - DOUBLE_REBIAS);
    if (SX_UNLIKELY(f - 1 >= 2046 || static_cast<int64_t>(a.significand) >= 0)) return to_double_bits_special(a);
    uint64_t m = a.significand;
    uint64_t bits = (static_cast<uint64_t>(sign_of(a)) << 63) + (static_cast<uint64_t>(f - 1) << 52) + (m >> 11);
    uint64_t low = m & 0x7FF;
    if (low) {
        unsigned raised = SX_INEXACT;
        bits += low > 0x400u - ((m >> 11) & 1);
        if (SX_UNLIKELY((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u)) raised |= SX_OVERFLOW;
        raise_flags(raised);
    }
    return bits;
}

}  // namespace sx_detail
