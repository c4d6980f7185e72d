// Every rule of the x87's own, as opposed to the binary format's: which encodings it takes
// as numbers (a normal value needs its explicit integer bit; unnormals, pseudo-NaNs and
// pseudo-infinities are unsupported), its default NaN, and which NaN an operation
// delivers. The rules of a NaN's payload in a load or a store are here too; the
// operations' other special cases stay with each operation. Paired with x87_rules.cpp.
#pragma once

#include <cstdint>

#include "primitives.h"
#include "softx87/softx87_types.h"

namespace sx_detail {

constexpr uint64_t QUIET_BIT = 0x4000000000000000u;  // the top fraction bit of a NaN

// The x87's default NaN: what an invalid operation without a NaN operand delivers.
constexpr uint16_t DEFAULT_NAN_SIGN_EXPONENT = 0xFFFF;
constexpr uint64_t DEFAULT_NAN_SIGNIFICAND = 0xC000000000000000u;

// A normal value: exponent field 1..0x7FFE with the integer bit set. Everything the hot
// paths handle; every other encoding goes to the out-of-line special cases.
inline bool is_normal(SoftX87 a)
{
    return static_cast<uint32_t>((a.sign_exponent & 0x7FFF) - 1) < 0x7FFE && static_cast<int64_t>(a.significand) < 0;
}

// Both operands normal, with one test of the exponents and one of the integer bits:
// (field + 1) & 0x7FFF is below 2 for the fields 0 and 0x7FFF only, so with 2 taken off
// the OR of the two is negative exactly when either is.
inline bool both_normal(SoftX87 a, SoftX87 b)
{
    int32_t xa = static_cast<int32_t>((a.sign_exponent + 1u) & 0x7FFF) - 2;
    int32_t xb = static_cast<int32_t>((b.sign_exponent + 1u) & 0x7FFF) - 2;
    return (xa | xb) >= 0 && static_cast<int64_t>(a.significand & b.significand) < 0;
}

// What an encoding is, as the x87 sees it.
enum class Kind : uint8_t {
    ZERO,
    NORMAL,
    DENORMAL,     // exponent field 0, significand nonzero (pseudo-denormals included)
    INFINITE,
    QUIET_NAN,
    SIGNALING_NAN,
    UNSUPPORTED,  // unnormals, pseudo-NaNs, pseudo-infinities: invalid on any operation
};

Kind classify(SoftX87 a);

inline bool is_nan_or_unsupported(Kind k) { return k >= Kind::QUIET_NAN; }

inline SoftX87 default_nan()
{
    SoftX87 r;
    r.significand = DEFAULT_NAN_SIGNIFICAND;
    r.sign_exponent = DEFAULT_NAN_SIGN_EXPONENT;
    return r;
}

// The result of a two-operand operation when either operand is a NaN or unsupported,
// by the x87's rules; ORs invalid into *raised when the x87 raises it.
SoftX87 nan_result(SoftX87 a, Kind ka, SoftX87 b, Kind kb, unsigned* raised);
// The same for one operand.
SoftX87 nan_result(SoftX87 a, Kind ka, unsigned* raised);

// A NaN loaded from a float or double with the given fraction (nonzero): the fraction
// just below the integer bit, its top bit (the format's quiet bit) on the x87's, quieted.
inline uint64_t loaded_nan_significand(uint64_t fraction, int fraction_bits)
{
    return INTEGER_BIT | QUIET_BIT | (fraction << (63 - fraction_bits));
}

// A NaN stored to a float or double: the fraction below the integer bit, cut to the
// format's fraction_bits; the store sets the format's quiet bit itself.
inline uint64_t stored_nan_fraction(uint64_t significand, int fraction_bits)
{
    return (significand << 1) >> (64 - fraction_bits);
}

}  // namespace sx_detail
