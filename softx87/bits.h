// The bits of a float or a double and back: the one home of these casts, for the
// software x87 and every program that reads or writes a value's encoding.
#pragma once

#include <cstdint>

// Each copies the value's encoding unchanged (a float's 32 bits, a double's 64), in the
// machine's byte order, and raises no flag. __builtin_memcpy rather than std::memcpy:
// a hosted compiler makes either a register move, but a freestanding build (DOS) would
// call the library's memcpy for std::memcpy, which is a call where a move will do.
inline uint32_t float_bits(float x)
{
    uint32_t b;
    __builtin_memcpy(&b, &x, sizeof b);
    return b;
}

inline float bits_float(uint32_t b)
{
    float x;
    __builtin_memcpy(&x, &b, sizeof x);
    return x;
}

inline uint64_t double_bits(double x)
{
    uint64_t b;
    __builtin_memcpy(&b, &x, sizeof b);
    return b;
}

inline double bits_double(uint64_t b)
{
    double x;
    __builtin_memcpy(&x, &b, sizeof x);
    return x;
}
