// Temporary: the C library's formatting is not there on DOS; until the program's own
// formatter replaces it, a double prints as its value in thousandths, truncated, and
// any other conversion as '?'.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

extern "C" {

int snprintf(char* out, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    size_t n = 0;
    // Counts each character even when it no longer fits, so n ends as the untruncated length.
    auto put = [&](char c) {
        if (n + 1 < size) out[n] = c;
        ++n;
    };
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        // Skips flags, width, precision and the length letter l: %.3lf stops at f.
        while (*++p != '\0' && !(*p >= 'a' && *p <= 'z' && *p != 'l')) {}
        if (*p == '\0') break;
        if (*p == 'f' || *p == 'e') {
            const double value = va_arg(arguments, double);
            uint64_t bits;
            __builtin_memcpy(&bits, &value, sizeof bits);
            // 1075 is the bias 1023 plus the 52 fraction bits, so the value is significand *
            // 2^exponent.
            const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1075;
            const uint64_t significand = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
            uint64_t thousandths = 0;
            if (exponent >= 0 && exponent < 40) thousandths = (significand << exponent) * 1000;
            // Scaling the fraction apart from the whole part keeps its product below 2^62. For 1.5
            // the exponent is -52, and 1000 + 500 gives 1500.
            if (exponent >= -52 && exponent < 0) thousandths = (significand >> -exponent) * 1000 +
                ((significand & ((uint64_t{1} << -exponent) - 1)) * 1000 >> -exponent);
            char digits[24];
            int count = 0;
            // Runs at least once, so zero still gives a digit; the lowest digit comes first, hence
            // the reversed output.
            do {
                digits[count++] = static_cast<char>('0' + thousandths % 10);
                thousandths /= 10;
            } while (thousandths != 0);
            while (count > 0) put(digits[--count]);
            continue;
        }
        if (*p == 's') {
            for (const char* t = va_arg(arguments, const char*); *t != '\0'; ++t) put(*t);
            continue;
        }
        (void)va_arg(arguments, int);
        put('?');
    }
    va_end(arguments);
    // With size 4, the text 1500 is stored as 150 plus the terminator, and 4 is returned.
    if (size > 0) out[n < size ? n : size - 1] = '\0';
    return static_cast<int>(n);
}

char* strchr(const char* text, int c)
{
    for (;; ++text) {
        // Tested before the end check, so a search for '\0' finds the terminator.
        if (*text == static_cast<char>(c)) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

int atoi(const char*) { return 0; }
}
