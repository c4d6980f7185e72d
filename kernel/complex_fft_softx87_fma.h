// The software x87's twiddled columns with each butterfly decided by the rounding test's
// lane (softx87/butterfly_fma.h): blocks of 16 butterflies, read and written by the lane
// in place, and every butterfly it refuses run by the fused integer butterfly, or the
// separate operations where that refuses too. Nothing survives a call: the twiddles come
// from the recurrence, column by column, as in the other loops. Private to kernel/, included by complex_fft_softx87.h, whose loops
// and tags it uses.
#pragma once

#include "complex_fft_softx87.h"
#include "softx87/butterfly_fma.h"
#include "softx87/fma_twiddle.h"

#if SX_FMA_LANES

namespace complex_fft_detail {

// COUNTED's count of the butterflies the lane refused (complex_fft_variants.cpp).
extern unsigned long lane_kernel_refused_butterflies;

template <bool COUNTED>
inline void count_lane_refused(SoftX87Fused<COUNTED>, unsigned long butterflies)
{
    if constexpr (COUNTED) lane_kernel_refused_butterflies += butterflies;
}

// The samples as the lanes read them: each point a float re and a float im, in order.
inline float* lane_floats(ComplexSample* x) { return &x->re; }

// The butterflies of a block the lane refused (bits of refused, butterfly e of the points
// first + e * step and that + le2, with the column twiddle twiddles[e], or twiddles[0]
// for all where the block is one column's), each by the fused integer butterfly or, where
// that refuses too, the separate operations.
template <bool COUNTED>
SX_NOINLINE void lane_refused(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned first, unsigned step,
                              unsigned le2, uint32_t refused, const SxColumnTwiddle* twiddles, bool one_column)
{
    while (refused != 0) {
        const unsigned e = static_cast<unsigned>(__builtin_ctz(refused));
        refused &= refused - 1;
        count_lane_refused(tag, 1);
        ComplexSample* a = &x[first + e * step];
        fused_or_separate_butterfly(tag, a, a + le2, twiddles[one_column ? 0 : e]);
    }
}

// Twiddle entries the lanes compute on harmlessly, for a block's inactive butterflies.
inline void clear_lane_twiddles(SxFmaTwiddles* t)
{
    for (unsigned e = 0; e < SX_FMA_BLOCK; ++e) {
        t->ur_hi[e] = t->ui_hi[e] = 0.5;
        t->ur_lo[e] = t->ui_lo[e] = 0.0;
    }
}

// Column k (twiddle t) of a stage whose columns have 16 butterflies or more, a multiple of
// 16: blocks of 16 of its butterflies, le apart, the twiddle in every entry. The whole
// column by the fused integer butterfly where the lanes do not take the twiddle (outside
// 2^-300 .. 4).
template <bool COUNTED>
SX_ALWAYS_INLINE inline void lane_column(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned k, unsigned count,
                                         unsigned le, unsigned le2, const SxColumnTwiddle& t, SxFmaLane lane)
{
    SxFmaTwiddles tw;
    if (SX_UNLIKELY(!sx_fma_twiddle(&t, &tw.ur_hi[0], &tw.ur_lo[0], &tw.ui_hi[0], &tw.ui_lo[0]))) {
        count_lane_refused(tag, (count - k + le - 1) / le);
        fused_column(tag, x, k, count, le, le2, t);
        return;
    }
    for (unsigned e = 1; e < SX_FMA_BLOCK; ++e) {
        tw.ur_hi[e] = tw.ur_hi[0];
        tw.ur_lo[e] = tw.ur_lo[0];
        tw.ui_hi[e] = tw.ui_hi[0];
        tw.ui_lo[e] = tw.ui_lo[0];
    }
    constexpr uint32_t ALL = (1u << SX_FMA_BLOCK) - 1;
    for (unsigned i = k; i < count; i += SX_FMA_BLOCK * le) {
        const uint32_t taken = lane(lane_floats(x), i, le, le2, ALL, &tw, &sx_fma_rules);
        if (SX_UNLIKELY(taken != ALL)) lane_refused(tag, x, i, le, le2, ALL & ~taken, &t, true);
    }
}

// Columns k = 1 .. le2-1 as the fused loops run them (twiddled_columns), each butterfly
// through the lane; tw the stage twiddle taken apart, inexact raised. Where a column has
// 16 butterflies or more, a block is 16 of one column's; where it has fewer (the last four
// stages), a block is the butterflies of 16 neighbouring columns, whose points are
// neighbours too, each with its column's twiddle.
template <bool COUNTED>
SX_NOINLINE void lane_twiddled_columns(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned count, unsigned le,
                                       unsigned le2, SoftX87 wr, SoftX87 wi, const SxColumnTwiddle& tw,
                                       SxFmaLane lane)
{
    SxColumnTwiddle tu = tw;  // the twiddle of column k
    unsigned k = 1;
    SoftX87 ur, ui;
    if (count / le >= SX_FMA_BLOCK) {
        while (k < le2) {
            lane_column(tag, x, k, count, le, le2, tu, lane);
            ++k;
            if (SX_LIKELY(sx_column_twiddle_step(&tu, &tw))) continue;
            separate_step(tu, wr, wi, &ur, &ui);
            k = separate_columns_until_taken(tag, x, k, count, le, le2, ur, ui, wr, wi, &tu);
        }
        return;
    }
    while (k < le2) {
        // Up to 16 neighbouring columns from base, each with its twiddle, until a step the
        // fused form refuses (its columns then by the separate operations).
        const unsigned base = k;
        SxColumnTwiddle twiddles[SX_FMA_BLOCK];
        SxFmaTwiddles lanes;
        clear_lane_twiddles(&lanes);
        uint32_t active = 0;
        for (unsigned e = 0; e < SX_FMA_BLOCK && k < le2; ++e) {
            twiddles[e] = tu;
            if (SX_LIKELY(sx_fma_twiddle(&tu, &lanes.ur_hi[e], &lanes.ur_lo[e], &lanes.ui_hi[e], &lanes.ui_lo[e]))) {
                active |= 1u << e;
            } else {
                count_lane_refused(tag, (count - k + le - 1) / le);
                fused_column(tag, x, k, count, le, le2, tu);
            }
            ++k;
            if (k >= le2) break;
            if (SX_LIKELY(sx_column_twiddle_step(&tu, &tw))) continue;
            separate_step(tu, wr, wi, &ur, &ui);
            k = separate_columns_until_taken(tag, x, k, count, le, le2, ur, ui, wr, wi, &tu);
            break;
        }
        if (active == 0) continue;
        for (unsigned i = base; i < count; i += le) {
            const uint32_t taken = lane(lane_floats(x), i, 1, le2, active, &lanes, &sx_fma_rules);
            if (SX_UNLIKELY(taken != active)) lane_refused(tag, x, i, 1, le2, active & ~taken, twiddles, false);
        }
    }
}

}  // namespace complex_fft_detail

#endif
