// The rounding test's AVX-512 lane: eight butterflies at a time, AVX-512 F, VL and DQ.
// Compiled for those instruction sets (softx87/CMakeLists.txt); called only where CPUID
// has them.
#include "internal/butterfly_fma_lanes.h"

#if SX_FMA_X86
// GCC's conversions between widths start from an undefined vector, which its own
// -Wuninitialized and -Wmaybe-uninitialized then report where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "internal/butterfly_fma_lane.h"

namespace {

struct Avx512Ops {
    static constexpr unsigned WIDTH = 8;
    using D = __m512d;
    using F = __m256;
    using M = __mmask8;
    using I = __m256i;  // the points of the samples
    static I indices(unsigned start, unsigned stride)
    {
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(start)),
                                _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                   _mm256_set1_epi32(static_cast<int>(stride))));
    }
    static I plus(I i, unsigned c) { return _mm256_add_epi32(i, _mm256_set1_epi32(static_cast<int>(c))); }
    static M active(uint32_t bits) { return static_cast<M>(bits); }
    // Each point's re and im by one 64-bit load, then parted (an inactive entry's from
    // point 0, which every block's samples have): loads, which measured faster than a
    // gather here (AMD's Zen 4); put together and scattered back, which measured faster
    // than a store per point.
    static void load_points(const float* x, I i, M on, F* re, F* im)
    {
        alignas(32) int at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_maskz_mov_epi32(on, i));
        const auto pair = [&](int e) {
            return _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x + 2 * at[e]))),
                                reinterpret_cast<const __m64*>(x + 2 * at[e + 1]));
        };
        const __m256 low = _mm256_set_m128(pair(4), pair(0)), high = _mm256_set_m128(pair(6), pair(2));
        *re = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
        *im = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void store_points(float* x, I i, M m, F re, F im)
    {
        const __m512i words = _mm512_or_si512(_mm512_cvtepu32_epi64(_mm256_castps_si256(re)),
                                              _mm512_slli_epi64(_mm512_cvtepu32_epi64(_mm256_castps_si256(im)), 32));
        _mm512_mask_i32scatter_epi64(x, m, i, words, 8);
    }
    static D set(double x) { return _mm512_set1_pd(x); }
    static D load(const double* p) { return _mm512_load_pd(p); }
    static F load_float(const float* p) { return _mm256_load_ps(p); }
    static M field_in_range(F x, int32_t low, int32_t high)
    {
        const __m256i field =
            _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(static_cast<int32_t>(FLOAT_FIELD)));
        return static_cast<M>(_mm256_cmpgt_epi32_mask(field, _mm256_set1_epi32(low)) &
                              _mm256_cmpgt_epi32_mask(_mm256_set1_epi32(high), field));
    }
    static D to_double(F x) { return _mm512_cvtps_pd(x); }
    static F to_float(D x) { return _mm512_cvtpd_ps(x); }
    static D add(D x, D y) { return _mm512_add_pd(x, y); }
    static D sub(D x, D y) { return _mm512_sub_pd(x, y); }
    static D mul(D x, D y) { return _mm512_mul_pd(x, y); }
    static D neg(D x) { return _mm512_xor_pd(x, _mm512_set1_pd(-0.0)); }
    static D abs(D x) { return _mm512_andnot_pd(_mm512_set1_pd(-0.0), x); }
    static D fms(D x, D y, D z) { return _mm512_fmsub_pd(x, y, z); }
    static M ge(D x, D y) { return _mm512_cmp_pd_mask(x, y, _CMP_GE_OQ); }
    static M lt(D x, D y) { return _mm512_cmp_pd_mask(x, y, _CMP_LT_OQ); }
    static M eq(D x, D y) { return _mm512_cmp_pd_mask(x, y, _CMP_EQ_OQ); }
    static M gt(D x, D y) { return _mm512_cmp_pd_mask(x, y, _CMP_GT_OQ); }
    static F step_float(F x, M away)
    {
        const __m256i step = _mm256_mask_blend_epi32(away, _mm256_set1_epi32(-1), _mm256_set1_epi32(1));
        return _mm256_castsi256_ps(_mm256_add_epi32(_mm256_castps_si256(x), step));
    }
    static M mand(M x, M y) { return static_cast<M>(x & y); }
    static M is_zero(D x) { return _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_EQ_OQ); }
    static D select(M m, D x, D y) { return _mm512_mask_blend_pd(m, y, x); }
    static F select_float(M m, F x, float y) { return _mm256_mask_blend_ps(m, _mm256_set1_ps(y), x); }
    static D exponent_power(D x)
    {
        return _mm512_castsi512_pd(
            _mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(0x7FF0000000000000)));
    }
    static F add_float(F x, F y, M m)
    {
        return _mm256_add_ps(_mm256_mask_blend_ps(m, _mm256_set1_ps(1.0f), x),
                             _mm256_mask_blend_ps(m, _mm256_set1_ps(0.5f), y));
    }
    static void store_float(float* p, M m, F v) { _mm256_mask_store_ps(p, m, v); }
    static uint32_t bits(M m) { return m; }
};

}  // namespace

uint32_t sx_fma_lane_avx512(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                            const SxFmaTwiddles* t, const SxFmaRules* rules)
{
    return decide_block<Avx512Ops>(x, first, step, le2, active, t, rules);
}
#endif
