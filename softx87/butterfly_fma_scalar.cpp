// The rounding test's scalar lane: one butterfly at a time, with the processor's fused
// multiply-add (compiled with FMA on x86-64; the base instruction set's elsewhere).
#include "internal/butterfly_fma_lanes.h"

#if SX_FMA_LANES
#include <cfloat>

#include "internal/butterfly_fma_lane.h"

namespace {

struct ScalarOps {
    static constexpr unsigned WIDTH = 1;
    using D = double;
    using F = float;
    using M = bool;
    using I = unsigned;  // a point of the samples
    static I indices(unsigned start, unsigned) { return start; }
    static I plus(I i, unsigned c) { return i + c; }
    static M active(uint32_t bits) { return (bits & 1) != 0; }
    static void load_points(const float* x, I i, M on, F* re, F* im)
    {
        *re = on ? x[2 * i] : 1.0f;
        *im = on ? x[2 * i + 1] : 1.0f;
    }
    static void store_points(float* x, I i, M m, F re, F im)
    {
        if (m) {
            x[2 * i] = re;
            x[2 * i + 1] = im;
        }
    }
    static D set(double x) { return x; }
    static D load(const double* p) { return *p; }
    static F load_float(const float* p) { return *p; }
    static M field_in_range(F x, int32_t low, int32_t high)
    {
        uint32_t bits;
        __builtin_memcpy(&bits, &x, sizeof bits);
        const auto field = static_cast<int32_t>(bits & FLOAT_FIELD);
        return (field > low) & (field < high);
    }
    static D to_double(F x) { return static_cast<double>(x); }
    static F to_float(D x) { return static_cast<float>(x); }
    static D add(D x, D y) { return x + y; }
    static D sub(D x, D y) { return x - y; }
    static D mul(D x, D y) { return x * y; }
    static D neg(D x) { return -x; }
    static D abs(D x) { return __builtin_fabs(x); }
    static D fms(D x, D y, D z) { return __builtin_fma(x, y, -z); }  // x*y - z, rounded once
    static M ge(D x, D y) { return x >= y; }
    static M lt(D x, D y) { return x < y; }
    static M eq(D x, D y) { return x == y; }
    static M gt(D x, D y) { return x > y; }
    static F step_float(F x, M away)
    {
        uint32_t bits;
        __builtin_memcpy(&bits, &x, sizeof bits);
        bits += away ? 1u : ~0u;
        __builtin_memcpy(&x, &bits, sizeof bits);
        return x;
    }
    static M mand(M x, M y) { return x & y; }
    static M is_zero(D x) { return x == 0; }
    static D select(M m, D x, D y) { return m ? x : y; }
    static F select_float(M m, F x, float y) { return m ? x : y; }
    static D exponent_power(D x)
    {
        uint64_t bits;
        __builtin_memcpy(&bits, &x, sizeof bits);
        bits &= 0x7FF0000000000000u;
        __builtin_memcpy(&x, &bits, sizeof bits);
        return x;
    }
    static F add_float(F x, F y, M m)
    {
#if FLT_EVAL_METHOD != 0
        volatile float sum = (m ? x : 1.0f) + (m ? y : 0.5f);  // rounded to float by the store
        return sum;
#else
        return (m ? x : 1.0f) + (m ? y : 0.5f);
#endif
    }
    static void store_float(float* p, M m, F v)
    {
        if (m) *p = v;
    }
    static uint32_t bits(M m) { return m; }
};

}  // namespace

uint32_t sx_fma_lane_scalar(float* x, unsigned first, unsigned step, unsigned le2, uint32_t active,
                            const SxFmaTwiddles* t, const SxFmaRules* rules)
{
    return decide_block<ScalarOps>(x, first, step, le2, active, t, rules);
}
#endif
