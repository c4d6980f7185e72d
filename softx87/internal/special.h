// The rare paths of the software extended type, out of line: operands that are not
// normal numbers (zeros, denormals, infinities, NaNs, the encodings the x87 rejects) and
// the conversions of values outside the hot ranges.
#pragma once

#include <cstdint>

namespace sx_detail {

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

SoftX87 add_special(SoftX87 a, SoftX87 b, unsigned negate_b);
SoftX87 mul_special(SoftX87 a, SoftX87 b);
SoftX87 div_special(SoftX87 a, SoftX87 b);

// The store to float of everything but a normal value in float's normal range; its
// operand as words, for the reason given at products_long_form.
uint32_t to_float_bits_special(uint32_t sign_exponent, uint64_t significand);
uint64_t to_double_bits_special(SoftX87 a);
SoftX87 from_float_bits_special(uint32_t bits);
SoftX87 from_double_bits_special(uint64_t bits);

// Comparison results; UNORDERED after any NaN or unsupported operand.
enum class Order : uint8_t { LESS, EQUAL, GREATER, UNORDERED };
Order compare_special(SoftX87 a, SoftX87 b, bool quiet);

// The shortcuts' slow paths take the operands' bits: a float passed by value may travel
// through an x87 register on i686, which would quieten a signalling NaN.
float float_sum_slow(uint32_t a, uint32_t b);
float float_difference_slow(uint32_t a, uint32_t b);
SoftX87 wide_difference_slow(uint32_t a, uint32_t b);

}  // namespace sx_detail
