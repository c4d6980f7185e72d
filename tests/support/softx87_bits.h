// Bit patterns for the software x87's tests: values built from their fields, shown as
// "exponent word:significand", and floats and doubles to and from their bits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "softx87/softx87.h"
#include "softx87/internal/primitives.h"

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

// The software x87's own conversions, one definition for the code and its tests.
using sx_detail::bits_double;
using sx_detail::bits_float;
using sx_detail::double_bits;
using sx_detail::float_bits;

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
