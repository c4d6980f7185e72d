// The ext_ functions of extended/extended.h for IEEE binary128, so that the kernel template
// can be timed over it: long double where that is binary128 already (aarch64, s390x and
// riscv64 Linux), else __float128 with libquadmath (x86; ppc64le, whose long double is
// IBM's double-double). Benchmark use, and its own test of the bit-level functions.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "config/arithmetic.h"
#include "extended/extended.h"

#if DRAVOLIN_LONG_DOUBLE_IS_BINARY128
#define DRAVOLIN_HAVE_BINARY128 1
using Binary128 = long double;
inline Binary128 binary128_sqrt(Binary128 value) { return std::sqrt(value); }
inline Binary128 binary128_tan(Binary128 value) { return std::tan(value); }
#elif defined(DRAVOLIN_HAVE_QUADMATH)
#define DRAVOLIN_HAVE_BINARY128 1
using Binary128 = __float128;
// From libquadmath; declared here because Clang does not see GCC's quadmath.h.
extern "C" __float128 sqrtq(__float128 value);
extern "C" __float128 tanq(__float128 value);
inline Binary128 binary128_sqrt(Binary128 value) { return sqrtq(value); }
inline Binary128 binary128_tan(Binary128 value) { return tanq(value); }
#else
#define DRAVOLIN_HAVE_BINARY128 0
#endif

#if DRAVOLIN_HAVE_BINARY128
template <> inline Binary128 ext_from_float<Binary128>(float value) { return value; }
template <> inline Binary128 ext_from_double<Binary128>(double value) { return value; }
template <> inline Binary128 ext_from_int<Binary128>(int64_t value)
{
    return static_cast<Binary128>(value);
}
// A binary128 value is two 64-bit halves, and which one memory holds first is the
// target's byte order: the high half (sign, exponent, top of the significand) comes
// second on a little-endian target, first on a big-endian one (s390x). Found from 1.0,
// whose low half is all zero; the compiler folds it to a constant.
inline int binary128_high_half()
{
    static_assert(sizeof(Binary128) == 16, "binary128 is 16 bytes");
    const Binary128 one = 1;
    uint64_t halves[2];
    std::memcpy(halves, &one, sizeof halves);
    return halves[0] == 0 ? 1 : 0;
}

// Pi rounded to binary128, from its bits (4000 921f b544 42d1 8469 898c c517 01b8): no
// literal suffix that every compiler accepts in standard mode gives all 113 bits.
template <> inline Binary128 ext_pi<Binary128>()
{
    const int high = binary128_high_half();
    uint64_t halves[2];
    halves[high] = 0x4000921fb54442d1u;
    halves[1 - high] = 0x8469898cc51701b8u;
    Binary128 pi;
    std::memcpy(&pi, halves, sizeof pi);
    return pi;
}

inline float ext_to_float(Binary128 value) { return static_cast<float>(value); }
inline double ext_to_double(Binary128 value) { return static_cast<double>(value); }
inline Binary128 ext_sqrt(Binary128 value) { return binary128_sqrt(value); }
inline Binary128 ext_abs(Binary128 value)
{
    uint64_t halves[2];
    std::memcpy(halves, &value, sizeof halves);
    halves[binary128_high_half()] &= ~(uint64_t{1} << 63);  // the sign, top bit of the high half
    std::memcpy(&value, halves, sizeof value);
    return value;
}

inline void ext_partial_tangent(Binary128 theta, Binary128* ty, Binary128* tx)
{
    *ty = binary128_tan(theta);
    *tx = 1;
}

template <> inline float ext_float_sum<Binary128>(float a, float b)
{
    return static_cast<float>(static_cast<Binary128>(a) + b);
}
template <> inline float ext_float_difference<Binary128>(float a, float b)
{
    return static_cast<float>(static_cast<Binary128>(a) - b);
}
template <> inline Binary128 ext_wide_difference<Binary128>(float a, float b)
{
    return static_cast<Binary128>(a) - b;
}
#endif
