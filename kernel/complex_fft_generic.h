// The kernel over any extended type T; private to kernel/ and to the benchmarks, which
// time it over other types. complex_fft is its instance over the build's Extended.
//
// The steps and every operation that produces a value are those of the literal reading
// (kept as the tests' oracle, reference/); only the order of work that is independent,
// and the way values move, are chosen for speed. Each such choice says why beside it.
// docs/design.md says which is which.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"
#include "extended/extended.h"

namespace complex_fft_detail {

constexpr unsigned MAX_STAGES = 13;  // log2 8192

// Accepts 4, 8, ..., 8192 by doubling a candidate until it matches or passes the top.
inline bool size_accepted(int16_t n)
{
    int16_t candidate = FFT_MIN_POINTS;
    for (;;) {
        if (n == candidate) return true;
        if (candidate >= FFT_MAX_POINTS) return false;  // signed: catches n <= 0 too
        candidate = static_cast<int16_t>(candidate * 2);
    }
}

// m = log2 n, found by walking the same candidates from 4 (m = 2) upwards.
inline unsigned stage_count(int16_t n)
{
    unsigned m = 2;
    for (int16_t candidate = FFT_MIN_POINTS; candidate != n;
         candidate = static_cast<int16_t>(candidate * 2)) {
        ++m;
    }
    return m;
}

inline bool misplaced(const ComplexSample* samples, int16_t n)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(samples);
    return n == FFT_MAX_POINTS && (address & (FFT_MAX_PLACEMENT_ALIGN - 1)) != 0;
}

// The k = 0 column, where the twiddle is 1: (a, b) becomes (a + b, a - b), each part
// rounded once, when stored.
template <class T>
inline void untwiddled_butterfly(ComplexSample* a, ComplexSample* b)
{
    const float are = a->re;
    const float bre = b->re;
    const float aim = a->im;
    const float bim = b->im;
    a->re = ext_float_sum<T>(are, bre);
    b->re = ext_float_difference<T>(are, bre);
    a->im = ext_float_sum<T>(aim, bim);
    b->im = ext_float_difference<T>(aim, bim);
}

// p itself, through a pointer the compiler cannot prove equal to p: no instruction, but
// loads through it are never merged with loads through p. In the twiddled butterfly each
// float is read twice, by the extended difference and by the float sum. Merged into one
// load with two uses, the value lands in an SSE register (where the sum is computed) and
// reaches the x87 for the difference only through a store to the stack and a reload:
// Clang does this for all four loads, GCC for one. Kept apart, each load has one use, and
// the x87 reads its operands straight from the samples (flds, fsubs), as a build without
// SSE does anyway. Reading a float twice gives the same value, so the bits are unchanged.
template <class P>
inline P* unmerged(P* p)
{
    asm("" : "+r"(p));
    return p;
}

// (a, b) becomes (a + b, (a - b) times the conjugate of u), each part rounded once, here,
// when stored; the differences stay in extended precision. The differences are formed
// first, before anything is stored, reading through unmerged pointers (see above).
// Always inlined: Clang for WebAssembly left it a call, whose twiddle operands its C ABI
// passes through memory.
template <class T>
SX_ALWAYS_INLINE inline void twiddled_butterfly(ComplexSample* a, ComplexSample* b, T ur, T ui)
{
    const ComplexSample* wa = unmerged(a);
    const ComplexSample* wb = unmerged(b);
    const T tr = ext_wide_difference<T>(wa->re, wb->re);
    const T ti = ext_wide_difference<T>(wa->im, wb->im);
    a->re = ext_float_sum<T>(a->re, b->re);
    a->im = ext_float_sum<T>(a->im, b->im);
    b->re = ext_to_float(ext_sum_of_products(ti, ui, ur, tr));
    b->im = ext_to_float(ext_difference_of_products(ti, ur, tr, ui));
}

// The running twiddle advanced by one complex multiplication, both parts from the old
// values; its rounding accumulates in extended precision.
template <class T>
SX_ALWAYS_INLINE inline void advance_twiddle(T* ur, T* ui, T wr, T wi)
{
    const T next_ur = ext_difference_of_products(*ur, wr, *ui, wi);
    const T next_ui = ext_sum_of_products(*ui, wr, *ur, wi);
    *ur = next_ur;
    *ui = next_ui;
}

// How complex_fft_over runs a stage's columns: the loops below, as written out, over T.
// The software x87 has loops of its own (complex_fft_softx87.h), each with its tag; the
// call finds a tag's loops by its type.
template <class T>
struct WrittenOut {};

// Column k = 0 of a stage, where the twiddle is 1: nothing is multiplied.
template <class T>
inline void untwiddled_column(WrittenOut<T>, ComplexSample* x, unsigned count, unsigned le, unsigned le2)
{
    for (unsigned i = 0; i < count; i += le) untwiddled_butterfly<T>(&x[i], &x[i + le2]);
}

// Columns k = 1 .. le2-1 of a stage with the stage twiddle w = (wr, wi), in increasing
// order, the running twiddle advanced after each.
template <class T>
inline void twiddled_columns(WrittenOut<T>, ComplexSample* x, unsigned count, unsigned le, unsigned le2, T wr,
                             T wi)
{
    T ur = wr;
    T ui = wi;
    for (unsigned k = 1; k < le2; ++k) {
        for (unsigned i = k; i < count; i += le) twiddled_butterfly<T>(&x[i], &x[i + le2], ur, ui);
        advance_twiddle(&ur, &ui, wr, wi);
    }
}

// Exchanges the 8 bytes of two elements, or writes the same bytes back unchanged.
// Integer moves: no float is ever loaded. Unconditional: the bit-reversal order gives an
// unpredictable pattern, which a branch would mispredict about every other time. By
// __builtin_memcpy, as softx87/bits.h's casts: a freestanding build (DOS) makes
// std::memcpy a call of the library's memcpy, where the builtin is a few moves.
inline void exchange_if(ComplexSample* x, unsigned p, unsigned r, bool swap)
{
    uint64_t a, b;
    __builtin_memcpy(&a, &x[p], sizeof a);
    __builtin_memcpy(&b, &x[r], sizeof b);
    const uint64_t to_p = swap ? b : a;
    const uint64_t to_r = swap ? a : b;
    __builtin_memcpy(&x[p], &to_p, sizeof to_p);
    __builtin_memcpy(&x[r], &to_r, sizeof to_r);
}

// v reversed in its low m bits (m <= 16), by swapping ever larger bit groups: no loop
// whose length depends on the data.
inline unsigned reverse_bits(unsigned v, unsigned m)
{
    v = ((v >> 1) & 0x5555u) | ((v & 0x5555u) << 1);
    v = ((v >> 2) & 0x3333u) | ((v & 0x3333u) << 2);
    v = ((v >> 4) & 0x0F0Fu) | ((v & 0x0F0Fu) << 4);
    v = ((v >> 8) & 0x00FFu) | ((v & 0x00FFu) << 8);
    return v >> (16 - m);
}

// The bit-reversal permutation: every element whose index is below its bit-reversed index
// is exchanged with that element. Each pair is exchanged once, so their order does not
// matter. For even i < n/2 with j = rev(i): i+1 pairs with j + n/2 always, while i with j
// and i + n/2 + 1 with j + n/2 + 1 pair exactly when i < j; every pair is one of these.
inline void bit_reverse(ComplexSample* x, unsigned count, unsigned m)
{
    const unsigned half = count / 2;
    for (unsigned i = 0; i < half; i += 2) {
        const unsigned j = reverse_bits(i, m);
        exchange_if(x, i + 1, j + half, true);
        const bool below = i < j;
        exchange_if(x, i, j, below);
        exchange_if(x, i + half + 1, j + half + 1, below);
    }
}

}  // namespace complex_fft_detail

// complex_fft (see complex_fft.h) with every intermediate of type T, its stages' columns
// by the loops of the tag Loops: as written out, or one of the software x87's.
template <class T, class Loops = complex_fft_detail::WrittenOut<T>>
int16_t complex_fft_over(ComplexSample* samples, int16_t n, int16_t direction)
{
    using namespace complex_fft_detail;
    ComplexSample* x = samples;

    if (!size_accepted(n)) return FFT_BAD_SIZE;
    if (misplaced(samples, n)) return FFT_BAD_PLACEMENT;
    const unsigned count = static_cast<uint16_t>(n);
    const T one = ext_from_int<T>(1);

    // The inverse scales its input, not its output. q = 1/n is a power of two, so a float
    // times q rounded once to float is the extended product rounded once: single
    // precision gives the same bits, and a whole vector of them at a time. A pass of its
    // own, so that stage 0 reads the rounded values back from memory: an x87 build may
    // otherwise hand a butterfly the product still unrounded in a register.
    if (direction == FFT_INVERSE) {
        const float q = ext_to_float(one / ext_from_int<T>(n));
        for (unsigned k = 0; k < count; ++k) {
            x[k].re *= q;
            x[k].im *= q;
        }
    }

    const unsigned m = stage_count(n);

    // Base twiddle (cos, sin) of pi/n: the call's only transcendental evaluation.
    T ty, tx;
    ext_partial_tangent(ext_pi<T>() / ext_from_int<T>(n), &ty, &tx);
    const T h = ext_sqrt(ty * ty + tx * tx);
    T c = tx / h;
    T s = ty / h;
    if (direction != FFT_FORWARD) s = -s;

    // Every stage twiddle of angle 2*pi/le by the double-angle formulas, computed up front:
    // the chain does not depend on the data, and as locals the values stay in extended
    // precision without being spilled and reloaded around every column.
    T stage_wr[MAX_STAGES];
    T stage_wi[MAX_STAGES];
    for (unsigned stage = 0; stage < m; ++stage) {
        stage_wi[stage] = (c * s) + (c * s);
        stage_wr[stage] = one - (s * s + s * s);
        c = stage_wr[stage];  // half the next stage's angle: the next base pair
        s = stage_wi[stage];
    }

    unsigned le2 = count;
    for (unsigned stage = 0; stage < m; ++stage) {
        const unsigned le = le2;
        le2 >>= 1;
        const T wr = stage_wr[stage];
        const T wi = stage_wi[stage];

        untwiddled_column(Loops{}, x, count, le, le2);
        // Columns k = 1 .. le2-1; none on the last stage, where le2 is 1.
        if (le2 > 1) twiddled_columns(Loops{}, x, count, le, le2, wr, wi);
    }

    bit_reverse(x, count, m);
    return FFT_OK;
}
