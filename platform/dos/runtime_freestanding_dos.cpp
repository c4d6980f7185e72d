// The few routines the compiler's code calls that a C library or libgcc would give: the
// memory and string primitives, and 64-bit division. The i686 libgcc is 32-bit code and
// would run misdecoded in real mode, so these are built here as the program's 16-bit
// code.
#include <cstddef>
#include <cstdint>

namespace {

struct Division {
    uint64_t quotient;
    uint64_t remainder;
};

// n / d and n % d for d != 0. A divisor of 32 bits takes two DIVs of the processor's (the
// first digit's remainder is below d, so the second quotient fits); a wider one leaves a
// quotient of at most 32 bits, found by shifting and subtracting.
Division divide(uint64_t n, uint64_t d)
{
    Division result;
    if ((d >> 32) == 0) {
        const uint32_t divisor = static_cast<uint32_t>(d);
        const uint32_t high = static_cast<uint32_t>(n >> 32);
        uint32_t quotient_high = 0;
        uint32_t remainder = high;
        if (high >= divisor) {
            __asm__("divl %4" : "=a"(quotient_high), "=d"(remainder) : "a"(high), "d"(0u), "rm"(divisor) : "cc");
        }
        uint32_t quotient_low;
        __asm__("divl %4"
                : "=a"(quotient_low), "=d"(remainder)
                : "a"(static_cast<uint32_t>(n)), "d"(remainder), "rm"(divisor)
                : "cc");
        result.quotient = (static_cast<uint64_t>(quotient_high) << 32) | quotient_low;
        result.remainder = remainder;
        return result;
    }
    result.quotient = 0;
    result.remainder = n;
    const int shift = __builtin_clzll(d) - (n != 0 ? __builtin_clzll(n) : 64);
    if (shift < 0) return result;
    uint64_t shifted = d << shift;
    for (int i = shift; i >= 0; --i) {
        result.quotient <<= 1;
        if (result.remainder >= shifted) {
            result.remainder -= shifted;
            result.quotient |= 1;
        }
        shifted >>= 1;
    }
    return result;
}

// A double word read or written at any address, of any object's bytes (as a char is).
typedef uint32_t Word __attribute__((may_alias, aligned(1)));

uint64_t magnitude(int64_t value)
{
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

extern "C" {

uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder)
{
    const Division result = divide(n, d);
    if (remainder != nullptr) *remainder = result.remainder;
    return result.quotient;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return divide(n, d).quotient; }
uint64_t __umoddi3(uint64_t n, uint64_t d) { return divide(n, d).remainder; }

// Truncating, as C's / and %: the remainder takes the dividend's sign.
int64_t __divdi3(int64_t n, int64_t d)
{
    const uint64_t q = divide(magnitude(n), magnitude(d)).quotient;
    return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t n, int64_t d)
{
    const uint64_t r = divide(magnitude(n), magnitude(d)).remainder;
    return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

// A double word at a time, then the last 0 to 3 bytes one at a time: a 386 moves 4 bytes
// as fast as one, and it reads and writes one at any address, so nothing is aligned
// first. The compiler's own copies of constant size are moves (__builtin_memcpy); these
// take what is left, the copies of a size known only at run time and of whole arrays.
void* memcpy(void* destination, const void* source, size_t count)
{
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    for (; count >= 4; count -= 4, to += 4, from += 4) {
        *reinterpret_cast<Word*>(to) = *reinterpret_cast<const Word*>(from);
    }
    while (count-- > 0) *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t count)
{
    auto* to = static_cast<unsigned char*>(destination);
    const auto* from = static_cast<const unsigned char*>(source);
    if (to < from) {
        while (count-- > 0) *to++ = *from++;
    } else {
        while (count-- > 0) to[count] = from[count];
    }
    return destination;
}

// As memcpy: the byte repeated in a double word, written 4 bytes at a time.
void* memset(void* destination, int value, size_t count)
{
    auto* to = static_cast<unsigned char*>(destination);
    const uint32_t word = static_cast<unsigned char>(value) * 0x01010101u;
    for (; count >= 4; count -= 4, to += 4) *reinterpret_cast<Word*>(to) = word;
    while (count-- > 0) *to++ = static_cast<unsigned char>(value);
    return destination;
}

int memcmp(const void* a, const void* b, size_t count)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (; count > 0; --count, ++x, ++y) {
        if (*x != *y) return *x < *y ? -1 : 1;
    }
    return 0;
}

int strcmp(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {}
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

size_t strlen(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

}  // extern "C"
