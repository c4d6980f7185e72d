// The exact decimal expansion of a double and its rounding, in integer arithmetic only:
// a processor without a coprocessor runs it, and it needs no 64-bit division.
#include "internal/decimal_digits.h"

namespace {

// A natural number in base 10^4, least significant limb first. A limb fits 16 bits and a
// limb times a factor of up to 2^18 or 5^8, plus the carry, fits 32: every step is one
// 32-bit multiplication and one 32-bit division by a constant.
constexpr uint32_t LIMB_BASE = 10000;
constexpr int LIMB_DIGITS = 4;
constexpr int MAX_LIMBS = DECIMAL_MAX_DIGITS / LIMB_DIGITS;

struct Natural {
    uint16_t limb[MAX_LIMBS];
    int count;
};

// n = n * factor + addend. With factor at most 5^8 (390625) and addend at most factor
// (any addend while n is zero), each limb's product plus carry stays below
// 10^4 x factor < 2^32.
void multiply_add(Natural* n, uint32_t factor, uint32_t addend)
{
    uint32_t carry = addend;
    for (int i = 0; i < n->count; ++i) {
        const uint32_t t = static_cast<uint32_t>(n->limb[i]) * factor + carry;
        n->limb[i] = static_cast<uint16_t>(t % LIMB_BASE);
        carry = t / LIMB_BASE;
    }
    for (; carry != 0; carry /= LIMB_BASE) {
        n->limb[n->count++] = static_cast<uint16_t>(carry % LIMB_BASE);
    }
}

}  // namespace

void decimal_digits_of(DecimalDigits* out, uint32_t significand_high, uint32_t significand_low,
                       int binary_exponent)
{
    // The significand, 21 + 16 + 16 bits.
    Natural n;
    n.count = 0;
    multiply_add(&n, 1, significand_high);
    multiply_add(&n, uint32_t{1} << 16, significand_low >> 16);
    multiply_add(&n, uint32_t{1} << 16, significand_low & 0xFFFFu);

    // For e >= 0 the value is the integer m x 2^e; for e < 0 it is m x 5^-e / 10^-e, the
    // digits of m x 5^-e with the decimal point -e places from the right.
    for (int e = binary_exponent; e > 0; e -= 18) {
        multiply_add(&n, uint32_t{1} << (e < 18 ? e : 18), 0);
    }
    for (int e = -binary_exponent; e > 0; e -= 8) {
        uint32_t factor = 1;
        for (int i = e < 8 ? e : 8; i > 0; --i) factor *= 5;
        multiply_add(&n, factor, 0);
    }

    // The limbs as characters, most significant first, without the top limb's leading zeros.
    int count = 0;
    for (int i = n.count - 1; i >= 0; --i) {
        char group[LIMB_DIGITS];
        uint32_t v = n.limb[i];
        for (int j = LIMB_DIGITS - 1; j >= 0; --j, v /= 10) group[j] = static_cast<char>('0' + v % 10);
        for (char c : group) {
            if (count > 0 || c != '0') out->d[count++] = c;
        }
    }
    out->count = count;
    out->exponent = count == 0 ? 0 : count - 1 + (binary_exponent < 0 ? binary_exponent : 0);
}

void decimal_digits_round(DecimalDigits* digits, int keep)
{
    if (keep >= digits->count) return;  // exact already
    char* d = digits->d;
    bool up = false;
    if (keep >= 0) {
        // Above half, or exactly half with an odd last kept digit (none kept: 0, even).
        up = d[keep] > '5';
        if (d[keep] == '5') {
            up = keep > 0 && ((d[keep - 1] - '0') & 1) != 0;
            for (int i = keep + 1; i < digits->count; ++i) {
                if (d[i] != '0') up = true;
            }
        }
    }
    digits->count = keep > 0 ? keep : 0;
    if (!up) return;
    // The trailing nines become zeros, past count; the digit before them goes up by one.
    int i = keep;
    while (i > 0 && d[i - 1] == '9') --i;
    if (i == 0) {
        d[0] = '1';
        digits->count = 1;
        ++digits->exponent;
        return;
    }
    ++d[i - 1];
    digits->count = i;
}
