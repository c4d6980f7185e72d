// Bit patterns for the software x87's tests: values built from their fields, shown as
// "exponent word:significand", and floats and doubles to and from their bits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>

#include "softx87/softx87.h"

inline SoftX87 X(uint16_t sign_exponent, uint64_t significand)
{
    return sx_from_bits(sign_exponent, significand);
}

inline std::string hex(SoftX87 x)
{
    char s[40];
    std::snprintf(s, sizeof s, "%04x:%016llx", x.sign_exponent, static_cast<unsigned long long>(x.significand));
    return s;
}

inline uint32_t float_bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline uint64_t double_bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

inline float bits_float(uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

inline double bits_double(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

// A result and the flags its operation raised, compared and printed as one.
struct Outcome {
    SoftX87 value;
    unsigned flags;
};

inline bool operator==(const Outcome& a, const Outcome& b)
{
    return a.value.sign_exponent == b.value.sign_exponent && a.value.significand == b.value.significand &&
           a.flags == b.flags;
}

inline void PrintTo(const Outcome& o, std::ostream* out) { *out << hex(o.value) << " flags " << o.flags; }

// A float or double stored, as its bits, and the flags.
struct FloatOutcome {
    uint32_t bits;
    unsigned flags;
};

struct DoubleOutcome {
    uint64_t bits;
    unsigned flags;
};

inline bool operator==(const FloatOutcome& a, const FloatOutcome& b) { return a.bits == b.bits && a.flags == b.flags; }
inline bool operator==(const DoubleOutcome& a, const DoubleOutcome& b) { return a.bits == b.bits && a.flags == b.flags; }

inline void PrintTo(const FloatOutcome& o, std::ostream* out)
{
    char s[32];
    std::snprintf(s, sizeof s, "%08x flags %u", o.bits, o.flags);
    *out << s;
}

inline void PrintTo(const DoubleOutcome& o, std::ostream* out)
{
    char s[40];
    std::snprintf(s, sizeof s, "%016llx flags %u", static_cast<unsigned long long>(o.bits), o.flags);
    *out << s;
}
