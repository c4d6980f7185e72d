// The software x87's twiddled columns with each butterfly decided by the rounding test's
// lane (softx87/butterfly_fma.h): the butterflies of a stage queued in batches with their
// column's twiddle, each batch decided at once, the taken results written back and every
// refused butterfly run by the fused integer butterfly, or the separate operations where
// that refuses too. Private to kernel/, included by complex_fft_softx87.h, whose loops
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

// The butterflies queued for the lane: the batch, and for each entry where its a lies and
// which of the queue's column twiddles it has (for a refusal). A stage's butterflies are
// independent, each touches its own two elements, so a butterfly may wait in the queue
// while others run; the queue is emptied before the stage ends. It lives on the stack
// of one stage: nothing in it survives the transform.
struct LaneQueue {
    SxFmaBatch batch;
    unsigned a_index[SX_FMA_BATCH];
    unsigned char slot[SX_FMA_BATCH];
    SxColumnTwiddle twiddles[SX_FMA_BATCH];
    unsigned count;
    unsigned slots;
    int current;  // the slot of the column being queued, -1 before its first entry
};

// The queue decided and emptied: count entries padded to the lane's multiple of 8 with
// values the lane computes on harmlessly (and whose results are not read).
template <bool COUNTED>
SX_NOINLINE void lane_flush(SoftX87Fused<COUNTED> tag, LaneQueue* q, ComplexSample* x, unsigned le2, SxFmaLane lane)
{
    const unsigned n = q->count;
    const unsigned padded = (n + 7) & ~7u;
    SxFmaBatch& b = q->batch;
    for (unsigned j = n; j < padded; ++j) {
        b.are[j] = b.aim[j] = 1.0f;
        b.bre[j] = b.bim[j] = 0.5f;
        b.ur_hi[j] = b.ui_hi[j] = 0.5;
        b.ur_lo[j] = b.ui_lo[j] = 0.0;
    }
    const uint32_t taken = lane(&b, padded, &sx_fma_rules);
    for (unsigned j = 0; j < n; ++j) {
        ComplexSample* a = &x[q->a_index[j]];
        ComplexSample* c = a + le2;
        if (SX_LIKELY((taken >> j) & 1)) {
            a->re = b.are[j];
            a->im = b.aim[j];
            c->re = b.bre[j];
            c->im = b.bim[j];
        } else {
            count_lane_refused(tag, 1);
            fused_or_separate_butterfly(tag, a, c, q->twiddles[q->slot[j]]);
        }
    }
    q->count = 0;
    q->slots = 0;
    q->current = -1;
}

// Column k's butterflies queued with its twiddle t; the whole column by the fused integer
// butterfly where the lanes do not take the twiddle (outside 2^-300 .. 4).
template <bool COUNTED>
SX_ALWAYS_INLINE inline void lane_column(SoftX87Fused<COUNTED> tag, LaneQueue* q, ComplexSample* x, unsigned k,
                                         unsigned count, unsigned le, unsigned le2, const SxColumnTwiddle& t,
                                         SxFmaLane lane)
{
    double ur_hi, ur_lo, ui_hi, ui_lo;
    if (SX_UNLIKELY(!sx_fma_twiddle(&t, &ur_hi, &ur_lo, &ui_hi, &ui_lo))) {
        count_lane_refused(tag, (count - k + le - 1) / le);
        fused_column(tag, x, k, count, le, le2, t);
        return;
    }
    q->current = -1;
    SxFmaBatch& b = q->batch;
    for (unsigned i = k; i < count; i += le) {
        if (q->current < 0) {
            q->twiddles[q->slots] = t;
            q->current = static_cast<int>(q->slots++);
        }
        const unsigned j = q->count++;
        const ComplexSample* a = &x[i];
        const ComplexSample* c = &x[i + le2];
        b.are[j] = a->re;
        b.aim[j] = a->im;
        b.bre[j] = c->re;
        b.bim[j] = c->im;
        b.ur_hi[j] = ur_hi;
        b.ur_lo[j] = ur_lo;
        b.ui_hi[j] = ui_hi;
        b.ui_lo[j] = ui_lo;
        q->a_index[j] = i;
        q->slot[j] = static_cast<unsigned char>(q->current);
        if (q->count == SX_FMA_BATCH) lane_flush(tag, q, x, le2, lane);
    }
}

// Columns k = 1 .. le2-1 as the fused loops run them (twiddled_columns), each butterfly
// through the lane; tw the stage twiddle taken apart, inexact raised.
template <bool COUNTED>
SX_NOINLINE void lane_twiddled_columns(SoftX87Fused<COUNTED> tag, ComplexSample* x, unsigned count, unsigned le,
                                       unsigned le2, SoftX87 wr, SoftX87 wi, const SxColumnTwiddle& tw,
                                       SxFmaLane lane)
{
    LaneQueue q;
    q.count = 0;
    q.slots = 0;
    q.current = -1;
    SxColumnTwiddle tu = tw;  // the twiddle of column k
    unsigned k = 1;
    SoftX87 ur, ui;
    while (k < le2) {
        lane_column(tag, &q, x, k, count, le, le2, tu, lane);
        ++k;
        if (SX_LIKELY(sx_column_twiddle_step(&tu, &tw))) continue;
        separate_step(tu, wr, wi, &ur, &ui);
        k = separate_columns_until_taken(tag, x, k, count, le, le2, ur, ui, wr, wi, &tu);
    }
    if (q.count != 0) lane_flush(tag, &q, x, le2, lane);
}

}  // namespace complex_fft_detail

#endif
