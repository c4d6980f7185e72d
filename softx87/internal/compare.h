// Comparisons: the inline path of two normal values, and compare.cpp for the others.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"
#include "x87_rules.h"

namespace sx_detail {

// Comparison results; UNORDERED after any NaN or unsupported operand.
enum class Order : uint8_t { LESS, EQUAL, GREATER, UNORDERED };
Order compare_special(SoftX87 a, SoftX87 b, bool quiet);

// Comparisons of two normal values need no flags and no special rules.
inline Order compare(SoftX87 a, SoftX87 b, bool quiet)
{
    if (SX_UNLIKELY(!both_normal(a, b))) return compare_special(a, b, quiet);
    if ((a.sign_exponent ^ b.sign_exponent) & SIGN_BIT) return sign_of(a) ? Order::LESS : Order::GREATER;
    bool less, equal;
    if (a.sign_exponent != b.sign_exponent) {
        less = a.sign_exponent < b.sign_exponent;
        equal = false;
    } else {
        less = a.significand < b.significand;
        equal = a.significand == b.significand;
    }
    if (equal) return Order::EQUAL;
    return (less != static_cast<bool>(sign_of(a))) ? Order::LESS : Order::GREATER;
}

}  // namespace sx_detail
