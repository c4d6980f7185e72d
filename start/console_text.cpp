#include "start/console_text.h"

#include <cstring>

#include "format/format.h"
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
    char digits[12];  // "-2147483648" and its terminator
    FormatText text = format_start(digits, sizeof digits);
    format_append_int(&text, value, 0);
    text_put(digits);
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
