// The %e conversion with a three-digit exponent.
#include "driver/format_exponent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

size_t format_exponent(char* out, size_t size, double value, int width, int precision)
{
    // The C library does the rounding of the digits; only the exponent is rewritten.
    char raw[64];
    std::snprintf(raw, sizeof raw, "%.*e", precision, value);
    char body[72];
    const char* e = std::strchr(raw, 'e');
    if (e == nullptr) {
        std::snprintf(body, sizeof body, "%s", raw);  // inf or nan: nothing to rewrite
    } else {
        const int exponent = std::atoi(e + 2);
        std::snprintf(body, sizeof body, "%.*se%c%03d", static_cast<int>(e - raw), raw, e[1],
                      exponent);
    }
    return written_length(std::snprintf(out, size, "%*s", width, body), size);
}

size_t written_length(int length, size_t size)
{
    if (length < 0 || size == 0) return 0;
    return static_cast<size_t>(length) < size ? static_cast<size_t>(length) : size - 1;
}
