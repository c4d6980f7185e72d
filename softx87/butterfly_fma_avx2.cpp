// The rounding test's AVX2 lane: four butterflies at a time, AVX2 with FMA. Compiled
// for those instruction sets (softx87/CMakeLists.txt); called only where CPUID has them.
#include "internal/butterfly_fma_lanes.h"

#if SX_FMA_X86
#include <immintrin.h>

#include "internal/butterfly_fma_lane.h"

namespace {

// Supplies the four-wide vector operations that decide_block is instantiated with: doubles fill
// 256-bit registers, while floats and sample indices fill 128-bit ones. Lane e of each register
// belongs to the same butterfly, from load_points through the arithmetic to store_points. Masks
// are held at double width, so the operations that blend floats first narrow them with float_mask,
// whereas store_points and bits read their sign bits. The struct holds no state.
struct Avx2Ops {
    static constexpr unsigned WIDTH = 4;
    using D = __m256d;
    using F = __m128;
    using M = __m256d;  // all ones where true, in each double's place
    using I = __m128i;  // the points of the samples
    // Lane e gets start + e * stride: start 3 and stride 8 give 3, 11, 19, 27.
    static I indices(unsigned start, unsigned stride)
    {
        return _mm_add_epi32(_mm_set1_epi32(static_cast<int>(start)),
                             _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(stride))));
    }
    static I plus(I i, unsigned c) { return _mm_add_epi32(i, _mm_set1_epi32(static_cast<int>(c))); }
    // Each lane tests its own bit of the broadcast value, so 5 turns on lanes 0 and 2; bits above
    // the lowest four are ignored.
    static M active(uint32_t bits)
    {
        const __m256i bit = _mm256_setr_epi64x(1, 2, 4, 8);
        return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(bits), bit), bit));
    }
    static D set(double x) { return _mm256_set1_pd(x); }
    // An aligned load: p must be a multiple of 32 bytes, which the twiddle arrays meet at every
    // fourth entry.
    static D load(const double* p) { return _mm256_load_pd(p); }
    static F load_float(const float* p) { return _mm_load_ps(p); }
    // Both bounds are exclusive, and the comparisons are of signed integers.
    static M field_in_range(F x, int32_t low, int32_t high)
    {
        const __m128i field = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(static_cast<int32_t>(FLOAT_FIELD)));
        const __m128i in = _mm_and_si128(_mm_cmpgt_epi32(field, _mm_set1_epi32(low)),
                                         _mm_cmpgt_epi32(_mm_set1_epi32(high), field));
        // Sign extension keeps an all-ones 32-bit result all ones at the width of M.
        return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(in));
    }
    static D to_double(F x) { return _mm256_cvtps_pd(x); }
    static F to_float(D x) { return _mm256_cvtpd_ps(x); }
    static D add(D x, D y) { return _mm256_add_pd(x, y); }
    static D sub(D x, D y) { return _mm256_sub_pd(x, y); }
    static D mul(D x, D y) { return _mm256_mul_pd(x, y); }
    static D neg(D x) { return _mm256_xor_pd(x, _mm256_set1_pd(-0.0)); }
    static D abs(D x) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), x); }
    // Rounds once, so with z the rounded product x * y it yields that product's rounding error,
    // barring underflow or overflow.
    static D fms(D x, D y, D z) { return _mm256_fmsub_pd(x, y, z); }
    // These comparisons are ordered and quiet: a NaN operand gives false, and a quiet NaN raises
    // no invalid flag.
    static M ge(D x, D y) { return _mm256_cmp_pd(x, y, _CMP_GE_OQ); }
    static M lt(D x, D y) { return _mm256_cmp_pd(x, y, _CMP_LT_OQ); }
    static M eq(D x, D y) { return _mm256_cmp_pd(x, y, _CMP_EQ_OQ); }
    static M gt(D x, D y) { return _mm256_cmp_pd(x, y, _CMP_GT_OQ); }
    // Steps the encoding as an integer, to the next float away from zero where the mask is set and
    // towards zero elsewhere: 0x3F800000 (1.0) becomes 0x3F800001 or 0x3F7FFFFF. A zero stepped
    // towards zero would wrap into another encoding, so x must be nonzero there.
    static F step_float(F x, M away)
    {
        const __m128i step = _mm_blendv_epi8(_mm_set1_epi32(-1), _mm_set1_epi32(1), _mm_castps_si128(float_mask(away)));
        return _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(x), step));
    }
    static M mand(M x, M y) { return _mm256_and_pd(x, y); }
    static M is_zero(D x) { return _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_EQ_OQ); }
    // The blend takes its second operand where the mask is set, hence y before x.
    static D select(M m, D x, D y) { return _mm256_blendv_pd(y, x, m); }
    static F select_float(M m, F x, float y) { return _mm_blendv_ps(_mm_set1_ps(y), x, float_mask(m)); }
    // Clears sign and significand, leaving 2^e for a normal x: -6.5 gives 4.0. Zeros and
    // subnormals give 0.
    static D exponent_power(D x)
    {
        return _mm256_and_pd(x, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FF0000000000000)));
    }
    // The mask in each float's place: the lower half of each double's.
    static __m128 float_mask(M m)
    {
        // The repeated upper indices only fill the half that the cast drops.
        const __m256 halves = _mm256_permutevar8x32_ps(_mm256_castpd_ps(m), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
        return _mm256_castps256_ps128(halves);
    }
    static F add_float(F x, F y, M m)
    {
        const __m128 fm = float_mask(m);
        // Lanes outside the mask add 1.0 and 0.5, whose sum is exact, so their real operands
        // cannot raise a flag.
        return _mm_add_ps(_mm_blendv_ps(_mm_set1_ps(1.0f), x, fm), _mm_blendv_ps(_mm_set1_ps(0.5f), y, fm));
    }
    static void store_float(float* p, M m, F v) { _mm_store_ps(p, _mm_blendv_ps(_mm_load_ps(p), v, float_mask(m))); }
    // Each point's re and im as one 64-bit load, then parted; an inactive entry's from
    // point 0, which every block's samples have. Loads, not a gather: qemu 7.2's user mode
    // gathers wrongly, and the program runs there (tests, bench/compare_builds.py).
    static void load_points(const float* x, I i, M on, F* re, F* im)
    {
        alignas(16) int at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_and_si128(i, _mm_castps_si128(float_mask(on))));
        const __m128 p01 = _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x + 2 * at[0]))),
                                        reinterpret_cast<const __m64*>(x + 2 * at[1]));
        const __m128 p23 = _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(x + 2 * at[2]))),
                                        reinterpret_cast<const __m64*>(x + 2 * at[3]));
        *re = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
        *im = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void store_points(float* x, I i, M m, F re, F im)
    {
        const int taken = _mm256_movemask_pd(m);
        alignas(16) int at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), i);
        // Interleaves back to memory order: low holds points 0 and 1 as re, im pairs, high holds
        // points 2 and 3.
        const __m128 low = _mm_unpacklo_ps(re, im), high = _mm_unpackhi_ps(re, im);
        if (taken & 1) _mm_storel_pi(reinterpret_cast<__m64*>(x + 2 * at[0]), low);
        if (taken & 2) _mm_storeh_pi(reinterpret_cast<__m64*>(x + 2 * at[1]), low);
        if (taken & 4) _mm_storel_pi(reinterpret_cast<__m64*>(x + 2 * at[2]), high);
        if (taken & 8) _mm_storeh_pi(reinterpret_cast<__m64*>(x + 2 * at[3]), high);
    }
    static uint32_t bits(M m) { return static_cast<uint32_t>(_mm256_movemask_pd(m)); }
};

}  // namespace

uint32_t sx_fma_lane_avx2(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                          const SxFmaTwiddles* t, const SxFmaRules* rules)
{
    return decide_block<Avx2Ops>(x, first, step, le2, active, t, rules);
}
#endif
