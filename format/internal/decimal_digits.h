// The exact decimal digits of a double, and their rounding: integer arithmetic only.
#pragma once

#include <cstdint>

// The longest exact expansion: a 53-bit significand times 5^1074, the smallest scale
// (2^-1074), has 767 digits.
constexpr int DECIMAL_MAX_DIGITS = 768;

// A finite double's magnitude as value = 0.d[0] d[1] ... d[count-1] x 10^(exponent + 1),
// that is d[0] is the digit of weight 10^exponent. Digits are the characters '0'..'9',
// d[0] is not '0', and digits past count are zero. Zero has count 0 and exponent 0.
struct DecimalDigits {
    char d[DECIMAL_MAX_DIGITS];
    int count;
    int exponent;
};

// The exact decimal expansion of the finite magnitude significand x 2^binary_exponent,
// significand below 2^53 (given as its high 21 bits and low 32 bits), binary_exponent
// from -1074 to 971.
void decimal_digits_of(DecimalDigits* out, uint32_t significand_high, uint32_t significand_low,
                       int binary_exponent);

// Rounds digits to their first keep digits (keep may be 0 or negative: everything is
// dropped), to nearest, a tie to the even neighbour, as the exact value decides. A carry
// out of the first digit gives the digit 1 one decade up. The result may be zero
// (count 0, exponent unchanged).
void decimal_digits_round(DecimalDigits* digits, int keep);
