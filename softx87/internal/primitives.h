// The integer building blocks of the software extended type: 128-bit pieces, shifts that
// keep a sticky bit, the packing of fields, rounding to the 64-bit significand, the
// raising of flags, and the bits of floats and doubles. Each says what it requires of
// its operands. The x87's own rules (which encodings are normal, NaNs) are in
// x87_rules.h.
//
// Private to softx87: included through softx87.h only so that the hot operations can be
// inlined into their callers.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "softx87/bits.h"
#include "softx87/softx87_types.h"

#if defined(__GNUC__) || defined(__clang__)
#define SX_LIKELY(x) __builtin_expect(!!(x), 1)
#define SX_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define SX_NOINLINE __attribute__((noinline))
#if DRAVOLIN_SIZE_BEFORE_SPEED
#define SX_ALWAYS_INLINE  // one 64 KB code segment: the compiler's size rules decide
#else
#define SX_ALWAYS_INLINE __attribute__((always_inline))
#endif
#else
#define SX_LIKELY(x) (x)
#define SX_UNLIKELY(x) (x)
#define SX_NOINLINE
#define SX_ALWAYS_INLINE
#endif

namespace sx_detail {

constexpr uint64_t INTEGER_BIT = 0x8000000000000000u;  // the explicit integer bit
constexpr uint64_t HALF = 0x8000000000000000u;         // one half in an extra word
constexpr int32_t BIAS = 16383;
constexpr int32_t MAX_EXPONENT = 0x7FFF;  // infinities and NaNs
constexpr uint16_t SIGN_BIT = 0x8000;

// The fields packed as they are: sign 0 or 1, exponent 0 .. 0x7FFF (the field itself).
inline SoftX87 pack(unsigned sign, int32_t exponent, uint64_t significand)
{
    SoftX87 r;
    r.significand = significand;
    r.sign_exponent = static_cast<uint16_t>((sign << 15) | static_cast<unsigned>(exponent));
    return r;
}

// The result of an out-of-line call, copied out word by word: for the hot paths' rare
// calls. WebAssembly's C ABI returns a structure through memory, and a variable that
// takes such a result as it is becomes that memory: the hot path's own value beside the
// call then goes through it as well, a store and a load on every operation. Copied, the
// memory belongs to the rare call alone and the hot value stays in locals. Where the
// structure comes back in registers (x86-64, AArch64) the copy is a move at most.
inline SoftX87 returned(const SoftX87& r)
{
    SoftX87 c;
    c.significand = r.significand;
    c.sign_exponent = r.sign_exponent;
    return c;
}

inline unsigned sign_of(SoftX87 a) { return a.sign_exponent >> 15; }
inline int32_t exponent_of(SoftX87 a) { return a.sign_exponent & 0x7FFF; }

// Leading zero bits. x must not be 0.
inline int clz64(uint64_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(x);
#else
    int n = 0;
    while (!(x & INTEGER_BIT)) {
        x <<= 1;
        ++n;
    }
    return n;
#endif
}

// Leading zero bits. x must not be 0.
inline int clz32(uint32_t x)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clz(x);
#else
    return clz64(static_cast<uint64_t>(x) << 32);
#endif
}

// A 128-bit unsigned number in two words.
struct U128 {
    uint64_t hi;
    uint64_t lo;
};

// The upper word from three 32x32 products and the top of the fourth, with 64-bit words
// only: each partial sum is below (2^32 - 1)^2 + 2 * (2^32 - 1) < 2^64, so nothing
// overflows. The lower word is the machine's own 64x64->64 product. Any operands.
// Defined everywhere, so that the tests can hold it against the 128-bit product where
// there is one.
inline U128 mul_64x64_halves(uint64_t a, uint64_t b)
{
    uint64_t a_lo = static_cast<uint32_t>(a), a_hi = a >> 32;
    uint64_t b_lo = static_cast<uint32_t>(b), b_hi = b >> 32;
    uint64_t t = a_hi * b_lo + ((a_lo * b_lo) >> 32);
    uint64_t u = a_lo * b_hi + static_cast<uint32_t>(t);
    U128 r;
    r.hi = a_hi * b_hi + (t >> 32) + (u >> 32);
    r.lo = a * b;
    return r;
}

// x86-64 instructions written out where the compilers do worse (mulq, shld, divq); not
// in the portable build.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !DRAVOLIN_SOFTX87_PORTABLE
#define SX_X86_64_ASSEMBLY 1
#else
#define SX_X86_64_ASSEMBLY 0
#endif

// Where the compiler's 128-bit product is the processor's 64x64->128 multiply. Not on
// WebAssembly: it has no such instruction, and the product there is a call to the
// library's 128x128 multiplication (__multi3), while its 64x64->64 multiply is one
// instruction: the four 32x32 products take a fraction of the call's time.
#if defined(__SIZEOF_INT128__) && !defined(__wasm__) && !DRAVOLIN_SOFTX87_PORTABLE
#define SX_HAVE_WIDE_MULTIPLY 1
#else
#define SX_HAVE_WIDE_MULTIPLY 0
#endif

// The full 128-bit product: any operands.
inline U128 mul_64x64(uint64_t a, uint64_t b)
{
#if SX_HAVE_WIDE_MULTIPLY
    unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
    return U128{static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
    return mul_64x64_halves(a, b);
#endif
}

// a + b and a - b modulo 2^128: the caller knows that nothing carries out or borrows.
inline U128 add_128(U128 a, U128 b)
{
    U128 r;
    r.lo = a.lo + b.lo;
    r.hi = a.hi + b.hi + (r.lo < a.lo);
    return r;
}

inline U128 sub_128(U128 a, U128 b)
{
    U128 r;
    r.lo = a.lo - b.lo;
    r.hi = a.hi - b.hi - (a.lo < b.lo);
    return r;
}

// a + b when subtract is 0, a - b when it is 1: b negated by a mask, without a branch.
inline U128 add_or_subtract_128(U128 a, U128 b, uint64_t subtract)
{
#if defined(__SIZEOF_INT128__)
    using W = unsigned __int128;
    uint64_t mask = 0 - subtract;  // a word mask: a 128-bit one costs GCC a second negation
    W r = ((static_cast<W>(a.hi) << 64) | a.lo) + ((static_cast<W>(b.hi ^ mask) << 64) | (b.lo ^ mask)) + subtract;
    return U128{static_cast<uint64_t>(r >> 64), static_cast<uint64_t>(r)};
#else
    uint64_t mask = 0 - subtract;
    uint64_t lo = (b.lo ^ mask) + subtract;  // carries only when subtracting a zero lower word
    uint64_t hi = (b.hi ^ mask) + (lo < subtract);
    U128 r;
    r.lo = a.lo + lo;
    r.hi = a.hi + hi + (r.lo < lo);
    return r;
#endif
}

inline bool less_128(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// (hi:lo) / d: the 64-bit quotient and the remainder. hi must be below d (so d is not
// 0), or the quotient would not fit.
uint64_t div_128_by_64_portable(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* remainder);

// The same; hi must be below d.
inline uint64_t div_128_by_64(uint64_t hi, uint64_t lo, uint64_t d, uint64_t* remainder)
{
#if SX_X86_64_ASSEMBLY
    // One divq: the quotient fits in 64 bits because hi < d.
    uint64_t q, r;
    __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
    *remainder = r;
    return q;
#elif defined(__SIZEOF_INT128__)
    unsigned __int128 n = (static_cast<unsigned __int128>(hi) << 64) | lo;
    uint64_t q = static_cast<uint64_t>(n / d);
    *remainder = lo - q * d;
    return q;
#else
    return div_128_by_64_portable(hi, lo, d, remainder);
#endif
}

// (a:0) shifted right by count, with every bit shifted out ORed into the lowest bit of
// the extra word (jamming), so that rounding still sees whether anything was lost. Any
// count, 0 included; from 128 on only the sticky bit is left.
inline U128 shift_right_jam_64(uint64_t a, uint32_t count)
{
    if (count == 0) return U128{a, 0};
    if (count < 64) return U128{a >> count, a << (64 - count)};
    if (count == 64) return U128{0, a};
    if (count < 128) return U128{0, (a >> (count - 64)) | ((a << (128 - count)) != 0)};
    return U128{0, a != 0};
}

// (a.hi:a.lo) shifted right by count with jamming. Any count, as above.
inline U128 shift_right_jam_128(U128 a, uint32_t count)
{
    if (count == 0) return a;
    if (count < 64)
        return U128{a.hi >> count, (a.hi << (64 - count)) | (a.lo >> count) | ((a.lo << (64 - count)) != 0)};
    if (count == 64) return U128{0, a.hi | (a.lo != 0)};
    if (count < 128)
        return U128{0, (a.hi >> (count - 64)) | (((a.hi << (128 - count)) | a.lo) != 0)};
    return U128{0, (a.hi | a.lo) != 0};
}

// Rounding to nearest even at the bottom of sig, the extra word holding what lies below
// (its top bit is the round bit, the rest the sticky bits): whether to add one. Any
// values; the caller handles the carry out of an all-ones sig (round_significand).
inline bool round_up(uint64_t sig, uint64_t extra)
{
    return extra > HALF - (sig & 1);
}

// The sticky flags and the fault handler.
void report_fault(unsigned raised);

inline void raise_flags(unsigned raised)
{
    if (raised) {
        sx_flags |= raised;
        if (SX_UNLIKELY(raised & SX_UNMASKED)) report_fault(raised);
    }
}

// Out-of-line rounding for results outside the rounding range: overflow to infinity, and
// the tiny results (tininess after rounding, then denormalised). sig must have its
// integer bit set; exponent is outside 1 .. 0x7FFD.
SoftX87 round_pack_outside(unsigned sign, int32_t exponent, uint64_t sig, uint64_t extra, unsigned* raised);

// sig:extra rounded to nearest even at the bottom of sig, in place. sig must have its
// integer bit set. A carry out of the significand (1.111...1 rounding up to 10.000...0)
// leaves 1.000...0 one exponent up, so sig keeps its integer bit; the exponent may then
// reach the top of the normal range, which the callers allow for.
SX_ALWAYS_INLINE inline void round_significand(uint64_t* sig, int32_t* exponent, uint64_t extra)
{
    // No branch on the direction: it is a coin toss on real data.
    *sig += round_up(*sig, extra);
    if (SX_UNLIKELY(*sig == 0)) {
        *sig = INTEGER_BIT;
        ++*exponent;
    }
}

// The normal range of exponents for a result before its rounding, 1 .. 0x7FFD: a carry
// out of the rounding reaches 0x7FFE at most, still normal.
inline bool in_rounding_range(int32_t exponent) { return static_cast<uint32_t>(exponent - 1) < 0x7FFD; }

// Rounds sig:extra once to 64 bits and packs, ORing the flags raised into *raised. sig
// must have its integer bit set; the value is sig.extra * 2^(exponent - BIAS - 63), for
// any exponent.
inline SoftX87 round_pack(unsigned sign, int32_t exponent, uint64_t sig, uint64_t extra, unsigned* raised)
{
    if (SX_LIKELY(in_rounding_range(exponent))) {
        *raised |= extra ? SX_INEXACT : 0;
        round_significand(&sig, &exponent, extra);
        return pack(sign, exponent, sig);
    }
    return round_pack_outside(sign, exponent, sig, extra, raised);
}

// Inexact, the flag of nearly every operation: never unmasked, so never a fault. Sticky:
// once it is set nothing changes, so the test of the flag comes first. It is almost
// always set, and then neither the condition nor a store costs anything: no write means
// no chain through memory from one operation to the next.
inline void raise_inexact(bool inexact)
{
    if (SX_UNLIKELY(!(sx_flags & SX_INEXACT))) sx_flags |= static_cast<unsigned>(inexact) * SX_INEXACT;
}

// round_pack_outside with the operation's flags raised: the hot paths' rare case.
SoftX87 round_pack_outside_raise(unsigned sign, int32_t exponent, uint64_t sig, uint64_t extra);

// round_pack for the hot paths, which raise nothing else: the flags go straight to
// sx_flags, and only the rare case outside the normal range can raise more than inexact.
SX_ALWAYS_INLINE inline SoftX87 round_pack_raise(unsigned sign, int32_t exponent, uint64_t sig, uint64_t extra)
{
    if (SX_LIKELY(in_rounding_range(exponent))) {
        raise_inexact(extra != 0);
        round_significand(&sig, &exponent, extra);
        return pack(sign, exponent, sig);
    }
    return returned(round_pack_outside_raise(sign, exponent, sig, extra));
}

// An operand taken apart. Denormals are normalised (their exponent may fall below 1) so
// the arithmetic cores see one shape only.
struct Unpacked {
    unsigned sign;
    int32_t exponent;
    uint64_t sig;  // integer bit set
};

inline Unpacked unpack_normal(SoftX87 a)
{
    return Unpacked{sign_of(a), exponent_of(a), a.significand};
}

// A finite nonzero value with exponent field 0 or an integer bit of 0 in a normal
// exponent: denormals and pseudo-denormals (exponent 0: worth 2^(1-BIAS) per unit).
inline Unpacked unpack_finite(SoftX87 a)
{
    int32_t e = exponent_of(a);
    if (e == 0) e = 1;
    int shift = clz64(a.significand);
    return Unpacked{sign_of(a), e - shift, a.significand << shift};
}

// Float's exponent bias against the format's: a float exponent field f is the
// format's f + FLOAT_REBIAS.
constexpr int32_t FLOAT_REBIAS = BIAS - 127;
constexpr int32_t DOUBLE_REBIAS = BIAS - 1023;

// The binary formats a value is stored to or loaded from.
struct BinaryFormat {
    int fraction_bits;  // 23 or 52
    int sign_shift;     // 31 or 63
    int32_t max_field;  // the largest finite exponent field: 254 or 2046
    int32_t rebias;     // format exponent field = this format's field + rebias
};

constexpr BinaryFormat FLOAT_FORMAT = {23, 31, 254, FLOAT_REBIAS};
constexpr BinaryFormat DOUBLE_FORMAT = {52, 63, 2046, DOUBLE_REBIAS};

// The bit casts, from softx87/bits.h, under the names this namespace has always used.
using ::bits_double;
using ::bits_float;
using ::double_bits;
using ::float_bits;

}  // namespace sx_detail
