// The kernel's column loops over the software x87: by its separate operations, or with
// its butterflies and twiddle recurrence fused (softx87/internal/butterfly.h) and the
// separate operations for what the fused forms refuse. Private to kernel/, beside the
// loops as written out (complex_fft_generic.h), which it includes.
#pragma once

#include <type_traits>

#include "config/arithmetic.h"
#include "complex_fft_generic.h"
#include "softx87/butterfly_fma.h"

namespace complex_fft_detail {

// The tags of the software x87's loops (see WrittenOut): the separate operations alone,
// or fused. COUNTED adds to fused_kernel_separate_butterflies every butterfly the fused
// loops leave to the separate operations: only the tests' instance counts
// (complex_fft_variants.cpp, which defines the counter); the program's instance has no
// trace of it.
struct SoftX87Separate {};
template <bool COUNTED>
struct SoftX87Fused {};

extern unsigned long fused_kernel_separate_butterflies;

template <bool COUNTED>
inline void count_separate(SoftX87Fused<COUNTED>, unsigned long butterflies)
{
    if constexpr (COUNTED) fused_kernel_separate_butterflies += butterflies;
}

// One column of twiddled butterflies by the separate operations, as a function of its
// own. As part of the one large function the transform is otherwise, the column's
// integer work ran slower under node: V8 compiled it worse there. The twiddle comes by
// pointer: as values, WebAssembly's C ABI would pass it through memory anyway. The x87
// type keeps its columns inline (WrittenOut), where its values stay in registers.
SX_NOINLINE inline void twiddled_column_out_of_line(ComplexSample* x, unsigned k, unsigned count, unsigned le,
                                              unsigned le2, const SoftX87* u)
{
    const SoftX87 ur = u[0];
    const SoftX87 ui = u[1];
    for (unsigned i = k; i < count; i += le) twiddled_butterfly<SoftX87>(&x[i], &x[i + le2], ur, ui);
}

// The separate operations' loops: those written out, each twiddled column out of line.
inline void untwiddled_column(SoftX87Separate, ComplexSample* x, unsigned count, unsigned le, unsigned le2)
{
    untwiddled_column(WrittenOut<SoftX87>{}, x, count, le, le2);
}

inline void twiddled_columns(SoftX87Separate, ComplexSample* x, unsigned count, unsigned le, unsigned le2,
                             SoftX87 wr, SoftX87 wi)
{
    SoftX87 ur = wr;
    SoftX87 ui = wi;
    for (unsigned k = 1; k < le2; ++k) {
        const SoftX87 u[2] = {ur, ui};
        twiddled_column_out_of_line(x, k, count, le, le2, u);
        advance_twiddle(&ur, &ui, wr, wi);
    }
}

// The fused loops' precondition, tested before each butterfly of column k = 0 and once
// for the other columns of a stage: inexact already raised. It is sticky, so a stage
// that starts with it raised keeps it, and the one flag the fused forms' operations
// raise on what they take then changes nothing. Without it the separate operations run,
// which raise it where the values call for it.

// Column k = 0, each butterfly's floats tested once for its four operations.
template <bool COUNTED>
inline void untwiddled_column(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned count, unsigned le,
                              unsigned le2)
{
    for (unsigned i = 0; i < count; i += le) {
        ComplexSample* a = &x[i];
        ComplexSample* b = &x[i + le2];
        if (SX_LIKELY(sx_inexact_raised()) && sx_untwiddled_butterfly(&a->re, &a->im, &b->re, &b->im)) continue;
        count_separate(tag, 1);
        untwiddled_butterfly<SoftX87>(a, b);
    }
}

// A butterfly the fused form refuses, by the separate operations over the twiddle's
// values packed again.
SX_NOINLINE inline void separate_butterfly(ComplexSample* a, ComplexSample* b, const SxColumnTwiddle& t)
{
    SoftX87 ur, ui;
    sx_column_twiddle_values(&t, &ur, &ui);
    twiddled_butterfly<SoftX87>(a, b, ur, ui);
}

template <bool COUNTED>
inline void fused_or_separate_butterfly(SoftX87Fused<COUNTED> tag, ComplexSample* a, ComplexSample* b,
                                        const SxColumnTwiddle& t)
{
    if (SX_LIKELY(sx_twiddled_butterfly(&a->re, &a->im, &b->re, &b->im, &t))) return;
    count_separate(tag, 1);
    separate_butterfly(a, b, t);
}

// Two butterflies of one column at once: each is a long chain of dependent steps, and
// two let the processor overlap them. Each by itself where the pair is refused.
template <bool COUNTED>
SX_ALWAYS_INLINE inline void fused_pair_in_column(SoftX87Fused<COUNTED> tag, ComplexSample* a, ComplexSample* b,
                                                  ComplexSample* c, ComplexSample* d, const SxColumnTwiddle& t)
{
    if (SX_LIKELY(sx_twiddled_butterfly_pair(&a->re, &a->im, &b->re, &b->im, &c->re, &c->im, &d->re, &d->im, &t)))
        return;
    fused_or_separate_butterfly(tag, a, b, t);
    fused_or_separate_butterfly(tag, c, d, t);
}

// The same for two neighbouring columns, (a, b) with twiddle t and (c, d) with v.
template <bool COUNTED>
SX_ALWAYS_INLINE inline void fused_pair_of_columns(SoftX87Fused<COUNTED> tag, ComplexSample* a, ComplexSample* b,
                                                   ComplexSample* c, ComplexSample* d, const SxColumnTwiddle& t,
                                                   const SxColumnTwiddle& v)
{
    if (SX_LIKELY(sx_twiddled_butterfly_two_columns(&a->re, &a->im, &b->re, &b->im, &c->re, &c->im, &d->re,
                                                    &d->im, &t, &v)))
        return;
    fused_or_separate_butterfly(tag, a, b, t);
    fused_or_separate_butterfly(tag, c, d, v);
}

// One column of fused butterflies with its twiddle taken apart, two at a time.
template <bool COUNTED>
SX_ALWAYS_INLINE inline void fused_column(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned k, unsigned count,
                                          unsigned le, unsigned le2, const SxColumnTwiddle& t)
{
    unsigned i = k;
    for (; i + le < count; i += 2 * le) fused_pair_in_column(tag, &x[i], &x[i + le2], &x[i + le], &x[i + le + le2], t);
    if (i < count) fused_or_separate_butterfly(tag, &x[i], &x[i + le2], t);
}

// Columns from k on by the separate operations, the running twiddle (ur, ui) being
// column k's, until a twiddle the fused butterfly takes (into *tu): the first column
// not done, le2 if none is left.
template <bool COUNTED>
SX_NOINLINE unsigned separate_columns_until_taken(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned k,
                                                  unsigned count, unsigned le, unsigned le2, SoftX87 ur,
                                                  SoftX87 ui, SoftX87 wr, SoftX87 wi, SxColumnTwiddle* tu)
{
    for (; k < le2 && !sx_column_twiddle(ur, ui, tu); ++k) {
        const SoftX87 u[2] = {ur, ui};
        twiddled_column_out_of_line(x, k, count, le, le2, u);
        count_separate(tag, (count - k + le - 1) / le);
        advance_twiddle(&ur, &ui, wr, wi);
    }
    return k;
}

// The twiddle of the column after the one t belongs to, by the separate operations: the
// step the fused one refused (in the stages le = 8 .. 32, the real part of the step to
// the column of (0, 1) cancels).
inline void separate_step(const SxColumnTwiddle& t, SoftX87 wr, SoftX87 wi, SoftX87* ur, SoftX87* ui)
{
    sx_column_twiddle_values(&t, ur, ui);
    advance_twiddle(ur, ui, wr, wi);
}

// Columns k = 1 .. le2-1 of a stage with the stage twiddle w = (wr, wi), fused: each
// butterfly one operation over values taken apart, with what the separate operations
// test in each step proven once: inexact raised once for the stage, the running twiddle
// once per column, as it comes out of the recurrence, which runs on it taken apart from
// one column to the next; the floats once per butterfly inside it. Where each column has
// one butterfly (the first stage), two columns are done at a time, the next column's
// twiddle computed first: it depends on the twiddles alone. A butterfly the fused form
// refuses, untouched, runs the separate operations, the reference, instead; a twiddle
// it refuses sends its column to them, and the columns after it come back to the fused
// form from the next twiddle it takes. A function of its own, for node's sake as above.
// Where the processor has a lane of the rounding test (softx87/butterfly_fma.h), the
// columns' butterflies go through it instead (complex_fft_softx87_fma.h).
template <bool COUNTED>
SX_NOINLINE void twiddled_columns(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned count, unsigned le,
                                  unsigned le2, SoftX87 wr, SoftX87 wi)
{
    SxColumnTwiddle tw;
    if (SX_UNLIKELY(!sx_inexact_raised() || !sx_column_twiddle(wr, wi, &tw))) {
        twiddled_columns(SoftX87Separate{}, x, count, le, le2, wr, wi);
        count_separate(tag, (count / le) * (le2 - 1));
        return;
    }
#if SX_FMA_LANES
    if (const SxFmaLane lane = sx_fma_lane()) {
        lane_twiddled_columns(tag, x, count, le, le2, wr, wi, tw, lane);
        return;
    }
#endif
    SxColumnTwiddle tu = tw;  // the twiddle of column k
    unsigned k = 1;
    SoftX87 ur, ui;
    if (le == count) {
        for (; k + 1 < le2; k += 2) {
            SxColumnTwiddle tv = tu;
            if (SX_UNLIKELY(!sx_column_twiddle_step(&tv, &tw))) break;
            fused_pair_of_columns(tag, &x[k], &x[k + le2], &x[k + 1], &x[k + 1 + le2], tu, tv);
            if (SX_UNLIKELY(!sx_column_twiddle_step(&tv, &tw))) {
                // Columns k and k + 1 are done; the twiddle of k + 2 by the separate step.
                separate_step(tv, wr, wi, &ur, &ui);
                k = separate_columns_until_taken(tag, x, k + 2, count, le, le2, ur, ui, wr, wi, &tu);
                break;
            }
            tu = tv;
        }
    }
    while (k < le2) {
        fused_column(tag, x, k, count, le, le2, tu);
        ++k;
        if (SX_LIKELY(sx_column_twiddle_step(&tu, &tw))) continue;
        separate_step(tu, wr, wi, &ur, &ui);
        k = separate_columns_until_taken(tag, x, k, count, le, le2, ur, ui, wr, wi, &tu);
    }
}

// The loops of the software x87's instance in this build: fused, unless the build keeps
// the separate operations alone (DRAVOLIN_SOFTX87_FUSED 0).
using SoftX87Loops = std::conditional_t<DRAVOLIN_SOFTX87_FUSED != 0, SoftX87Fused<false>, SoftX87Separate>;

// The loops of the kernel's instance over T.
template <class T>
using KernelLoops = std::conditional_t<std::is_same<T, SoftX87>::value, SoftX87Loops, WrittenOut<T>>;

}  // namespace complex_fft_detail

// The lanes' loops, which twiddled_columns above finds by its tag when instantiated.
#include "complex_fft_softx87_fma.h"
