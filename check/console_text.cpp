#include "check/console_text.h"

#include <cstring>

#include "platform/platform.h"

namespace {

bool write_ok = true;

}  // namespace

void text_put(const char* text)
{
    write_ok = platform_console_write(text, std::strlen(text)) && write_ok;
}

void text_put_decimal(int32_t value)
{
    char digits[12];
    char* p = digits + sizeof digits;
    *--p = '\0';
    const bool negative = value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    text_put(p);
}

void text_put_hex(uint64_t value, int digits)
{
    char text[17];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = "0123456789abcdef"[value & 0xFu];
        value >>= 4;
    }
    text[digits] = '\0';
    text_put(text);
}

bool text_flush()
{
    write_ok = platform_console_flush() && write_ok;
    return write_ok;
}
