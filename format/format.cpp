// Texts built in a caller's buffer: strings, integers and doubles as printf writes them.
#include "format/format.h"

#include "internal/decimal_digits.h"

static_assert(sizeof(double) == 8, "double is IEEE binary64");

namespace {

void put(FormatText* text, char c)
{
    if (text->length + 1 >= text->size) return;  // full, or no room even for the terminator
    text->out[text->length++] = c;
    text->out[text->length] = '\0';
}

// Spaces before a field of length characters, up to width.
void pad(FormatText* text, int width, int length)
{
    for (; length < width; ++length) put(text, ' ');
}

int decimal_length(uint32_t value, int min_digits)
{
    int n = 1;
    for (; value >= 10; value /= 10) ++n;
    return n > min_digits ? n : min_digits;
}

void put_decimal(FormatText* text, uint32_t value, int min_digits)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (; min_digits > n; --min_digits) put(text, '0');
    while (n > 0) put(text, digits[--n]);
}

void put_integer(FormatText* text, bool negative, uint32_t magnitude, int width)
{
    pad(text, width, decimal_length(magnitude, 1) + (negative ? 1 : 0));
    if (negative) put(text, '-');
    put_decimal(text, magnitude, 1);
}

// A value as its bits give it: sign, and either the word of an infinity or a NaN or the
// finite magnitude (high x 2^32 + low) x 2^exponent. Taken apart with integer operations
// only: no floating-point instruction touches the value, which keeps a signalling NaN's
// bits and needs no coprocessor.
struct Binary {
    const char* word;
    bool negative;
    uint32_t high;
    uint32_t low;
    int exponent;
};

Binary binary_of(const double* value)
{
    uint64_t bits;
    __builtin_memcpy(&bits, value, sizeof bits);  // the C library's memcpy may not be there
    const uint32_t high = static_cast<uint32_t>(bits >> 32);
    const uint32_t low = static_cast<uint32_t>(bits);
    const int field = static_cast<int>((high >> 20) & 0x7FF);
    Binary b{nullptr, (high >> 31) != 0, high & 0xFFFFF, low, field == 0 ? -1074 : field - 1075};
    if (field == 0x7FF) b.word = b.high != 0 || low != 0 ? "nan" : "inf";
    if (field != 0) b.high |= 0x100000;  // the implicit bit of a normal number
    return b;
}

Binary binary_of(const float* value)
{
    uint32_t bits;
    __builtin_memcpy(&bits, value, sizeof bits);
    const int field = static_cast<int>((bits >> 23) & 0xFF);
    Binary b{nullptr, (bits >> 31) != 0, 0, bits & 0x7FFFFF, field == 0 ? -149 : field - 150};
    if (field == 0xFF) b.word = b.low != 0 ? "nan" : "inf";
    if (field != 0) b.low |= 0x800000;
    return b;
}

void put_word(FormatText* text, bool negative, const char* word, int width)
{
    pad(text, width, 3 + (negative ? 1 : 0));
    if (negative) put(text, '-');
    format_append(text, word);
}

// Digit i of the expansion, counted from its first; '0' outside it.
char digit(const DecimalDigits* digits, int i)
{
    return i >= 0 && i < digits->count ? digits->d[i] : '0';
}

void append_fixed(FormatText* text, const Binary& b, int width, int precision)
{
    if (b.word != nullptr) {
        put_word(text, b.negative, b.word, width);
        return;
    }
    DecimalDigits digits;
    if (b.exponent + 53 <= -4 * (precision + 1)) {
        // Below 2^-4(precision+1), less than a tenth of the last place: zero, whatever its
        // digits, which would take the longest to expand.
        digits.count = 0;
        digits.exponent = 0;
    } else {
        decimal_digits_of(&digits, b.high, b.low, b.exponent);
        decimal_digits_round(&digits, digits.exponent + precision + 1);
    }
    // From the weight of the first integer digit (10^0 for a value below 1) to 10^-precision.
    const int top = digits.exponent > 0 ? digits.exponent : 0;
    pad(text, width, (b.negative ? 1 : 0) + top + 1 + (precision > 0 ? precision + 1 : 0));
    if (b.negative) put(text, '-');
    for (int weight = top; weight >= -precision; --weight) {
        if (weight == -1) put(text, '.');
        put(text, digit(&digits, digits.exponent - weight));
    }
}

void append_exponent(FormatText* text, const Binary& b, int width, int precision)
{
    if (b.word != nullptr) {
        put_word(text, b.negative, b.word, width);
        return;
    }
    DecimalDigits digits;
    decimal_digits_of(&digits, b.high, b.low, b.exponent);
    decimal_digits_round(&digits, precision + 1);
    const int exponent = digits.exponent;  // 0 for zero
    const uint32_t magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    pad(text, width,
        (b.negative ? 1 : 0) + 1 + (precision > 0 ? precision + 1 : 0) + 2 + decimal_length(magnitude, 3));
    if (b.negative) put(text, '-');
    put(text, digit(&digits, 0));
    if (precision > 0) put(text, '.');
    for (int i = 1; i <= precision; ++i) put(text, digit(&digits, i));
    put(text, 'e');
    put(text, exponent < 0 ? '-' : '+');
    put_decimal(text, magnitude, 3);
}

}  // namespace

FormatText format_start(char* out, size_t size)
{
    if (size > 0) out[0] = '\0';
    return FormatText{out, size, 0};
}

void format_append(FormatText* text, const char* piece)
{
    while (*piece != '\0') put(text, *piece++);
}

void format_append_int(FormatText* text, int32_t value, int width)
{
    const uint32_t magnitude = static_cast<uint32_t>(value);
    put_integer(text, value < 0, value < 0 ? 0u - magnitude : magnitude, width);
}

void format_append_unsigned(FormatText* text, uint32_t value, int width)
{
    put_integer(text, false, value, width);
}

void format_append_fixed(FormatText* text, double value, int width, int precision)
{
    append_fixed(text, binary_of(&value), width, precision);
}

void format_append_fixed_float(FormatText* text, float value, int width, int precision)
{
    append_fixed(text, binary_of(&value), width, precision);
}

void format_append_exponent(FormatText* text, double value, int width, int precision)
{
    append_exponent(text, binary_of(&value), width, precision);
}

size_t format_fixed(char* out, size_t size, double value, int width, int precision)
{
    FormatText text = format_start(out, size);
    append_fixed(&text, binary_of(&value), width, precision);
    return text.length;
}

size_t format_exponent(char* out, size_t size, double value, int width, int precision)
{
    FormatText text = format_start(out, size);
    append_exponent(&text, binary_of(&value), width, precision);
    return text.length;
}
