// The software extended type at work: the 1024-point transform pair over it, beside the
// same kernel over the hardware x87 and over __float128 (libgcc's software binary128),
// in one run; then one twiddled butterfly, fused and by the separate operations; then the
// throughput of each operation beside long double and __float128.
// The operation benchmarks run one operation over arrays of independent operands near 1,
// so the figure is throughput, not latency: items/s gives the time per operation.
//
// Compare the pairs with --benchmark_repetitions and --benchmark_enable_random_interleaving
// and take the medians: the machine is shared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/binary128_kernel.h"
#include "bench/fresh_inputs.h"
#include "extended/extended.h"

#include "kernel/complex_fft_variants.h"
#include "measure/signal_generator.h"
#include "softx87/softx87.h"

namespace {

// Times the software extended type at two levels: whole transform pairs through run_pairs, and
// single operations through run_binary, run_unary and two loops of their own. The operation
// benchmarks over arrays draw on one shared operand set, built on first use and only read
// afterwards, so the types are compared on nearly equal values. N is both the transform's point
// count and the length of those arrays, so changing it changes both kinds of figure.
constexpr int N = 1024;

// Forward-and-inverse pairs in place, as the program's timed loop runs them: of the test
// signal again and again (inputs 1), or cycling through 8 fresh inputs (inputs 8), each
// carried on by its own pairs (bench/fresh_inputs.h); the software x87's with each lane
// of its rounding test (lane -1 the processor's own, 0 none). items/s is pairs per second.
void run_pairs(benchmark::State& state, TransformRoutine transform, bool lanes)
{
    if (run_fresh_pairs(state, transform, lanes, N)) state.SetItemsProcessed(state.iterations());
}

void BM_pair_soft(benchmark::State& s) { run_pairs(s, complex_fft_software_x87, true); }
BENCHMARK(BM_pair_soft)->Apply(inputs_and_lanes);
#if DRAVOLIN_LONG_DOUBLE_IS_X87
void BM_pair_hardware(benchmark::State& s) { run_pairs(s, complex_fft_hardware_x87, false); }
BENCHMARK(BM_pair_hardware)->Apply(inputs_only);
#endif
#if DRAVOLIN_HAVE_BINARY128
void BM_pair_float128(benchmark::State& s) { run_pairs(s, complex_fft_binary128, false); }
BENCHMARK(BM_pair_float128)->Apply(inputs_only);
#endif

// One twiddled butterfly, fused and by the separate operations, over the same 1024
// butterflies: the test signal's points paired as the first stage pairs them, each with
// the twiddle of its column, started from inexact raised as the kernel's are. Each
// iteration starts again from the same floats (inputs 1), or from the next of 8 sets of
// floats from other seeds (inputs 8). items/s is butterflies per second; the fused one's
// share of a pair is in BM_pair_soft above.
struct ButterflyData {
    std::vector<float> floats;  // a.re, a.im, b.re, b.im of each butterfly, then the next set's
    std::vector<SoftX87> ur, ui;
    std::vector<SxColumnTwiddle> twiddles;
};

const ButterflyData& butterflies()
{
    static ButterflyData d = [] {
        ButterflyData o;
        ComplexSample* sets = fresh_inputs(static_cast<int>(FRESH_INPUTS), 2 * N);
        for (int set = 1; set < FRESH_INPUTS; ++set) {
            const ComplexSample* y = sets + static_cast<ptrdiff_t>(set) * 2 * N;
            for (int k = 0; k < N; ++k) o.floats.insert(o.floats.end(), {y[k].re, y[k].im, y[k + N].re, y[k + N].im});
        }
        std::vector<ComplexSample> x(sets, sets + 2 * N);
        std::free(sets);
        std::vector<float> later(o.floats);
        o.floats.clear();
        SoftX87 wr = sx_from_double(0.99998117528260111), wi = sx_from_double(-0.0061358846491544753);
        SoftX87 ur = wr, ui = wi;
        for (int k = 0; k < N; ++k) {
            o.floats.insert(o.floats.end(), {x[k].re, x[k].im, x[k + N].re, x[k + N].im});
            o.ur.push_back(ur);
            o.ui.push_back(ui);
            SxColumnTwiddle t{};
            sx_column_twiddle(ur, ui, &t);
            o.twiddles.push_back(t);
            const SoftX87 next_r = sx_difference_of_products(ur, wr, ui, wi);
            ui = sx_sum_of_products(ui, wr, ur, wi);
            ur = next_r;
        }
        o.floats.insert(o.floats.end(), later.begin(), later.end());  // set 0 first
        return o;
    }();
    return d;
}

void BM_soft_butterfly_fused(benchmark::State& state)
{
    const ButterflyData& d = butterflies();
    const int sets = static_cast<int>(state.range(0));
    std::vector<float> f(4 * N);
    sx_flags |= SX_INEXACT;
    long refused = 0;
    int set = 0;
    for (auto _ : state) {
        std::memcpy(f.data(), d.floats.data() + static_cast<size_t>(set) * f.size(), f.size() * sizeof f[0]);
        set = set + 1 == sets ? 0 : set + 1;
        for (int k = 0; k < N; ++k) {
            float* v = &f[4 * static_cast<size_t>(k)];
            refused += !sx_twiddled_butterfly(&v[0], &v[1], &v[2], &v[3], &d.twiddles[k]);
        }
        benchmark::DoNotOptimize(f.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
    state.counters["refused"] = static_cast<double>(refused) / static_cast<double>(state.iterations());
}

void BM_soft_butterfly_separate(benchmark::State& state)
{
    const ButterflyData& d = butterflies();
    const int sets = static_cast<int>(state.range(0));
    std::vector<float> f(4 * N);
    sx_flags |= SX_INEXACT;
    int set = 0;
    for (auto _ : state) {
        std::memcpy(f.data(), d.floats.data() + static_cast<size_t>(set) * f.size(), f.size() * sizeof f[0]);
        set = set + 1 == sets ? 0 : set + 1;
        for (int k = 0; k < N; ++k) {
            float* v = &f[4 * static_cast<size_t>(k)];
            const SoftX87 tr = sx_wide_difference(v[0], v[2]);
            const SoftX87 ti = sx_wide_difference(v[1], v[3]);
            const SoftX87 ur = d.ur[k], ui = d.ui[k];
            v[0] = sx_float_sum(v[0], v[2]);
            v[1] = sx_float_sum(v[1], v[3]);
            v[2] = sx_to_float(sx_sum_of_products(ti, ui, ur, tr));
            v[3] = sx_to_float(sx_difference_of_products(ti, ur, tr, ui));
        }
        benchmark::DoNotOptimize(f.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

BENCHMARK(BM_soft_butterfly_fused)->Apply(inputs_only);
BENCHMARK(BM_soft_butterfly_separate)->Apply(inputs_only);

// Parallel arrays: index i holds the same random pair in every type, the float arrays with the
// plain values and the others with values scaled from them.
struct Operands {
    std::vector<SoftX87> a, b;
    std::vector<float> fa, fb;
    std::vector<long double> la, lb;
#if defined(__SIZEOF_FLOAT128__)
    std::vector<__float128> qa, qb;
#endif
};

const Operands& operands()
{
    // Built once, on the first call, and returned by reference. The callers fetch it before their
    // timed loops, so the construction is not in any figure.
    static Operands ops = [] {
        Operands o;
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
        for (int i = 0; i < N; ++i) {
            float x = dist(rng), y = dist(rng);
            // A zero y would make the division benchmarks divide by zero, and a zero x would give
            // operands with an empty significand.
            if (x == 0.0f) x = 1.0f;
            if (y == 0.0f) y = 0.5f;
            // Extended operands with full significands: x times a 64-bit ratio.
            SoftX87 sx = sx_from_float(x) * sx_from_double(1.0 + 1e-9 * i) / sx_from_int16(3);
            SoftX87 sy = sx_from_float(y) / sx_from_int16(7);
            o.a.push_back(sx);
            o.b.push_back(sy);
            o.fa.push_back(x);
            o.fb.push_back(y);
            // The same formulas as for the software operands, but the factor is formed in long
            // double instead of double, so the two agree closely, not bit for bit. With i at most
            // 1023 the factor stays below 1.0000011, so a is at most about 0.667 in magnitude and
            // b about 0.286.
            o.la.push_back(static_cast<long double>(x) * (1.0L + 1e-9L * i) / 3);
            o.lb.push_back(static_cast<long double>(y) / 7);
#if defined(__SIZEOF_FLOAT128__)
            o.qa.push_back(static_cast<__float128>(x) * (1 + static_cast<__float128>(1e-9) * i) / 3);
            o.qb.push_back(static_cast<__float128>(y) / 7);
#endif
        }
        return o;
    }();
    return ops;
}

// The result has the operands' type T, so this fits sums of floats to a float but not a float pair
// giving a wider result. The operation is a template parameter, which lets the compiler inline it
// into the loop instead of calling through a pointer.
template <typename T, typename F>
void run_binary(benchmark::State& state, const std::vector<T>& a, const std::vector<T>& b, F op)
{
    std::vector<T> out(N);
    for (auto _ : state) {
        for (int i = 0; i < N; ++i) out[i] = op(a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

// R appears in no parameter and cannot be deduced, so callers name both T and R, in that order;
// only F is deduced.
template <typename T, typename R, typename F>
void run_unary(benchmark::State& state, const std::vector<T>& a, F op)
{
    std::vector<R> out(N);
    for (auto _ : state) {
        for (int i = 0; i < N; ++i) out[i] = op(a[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * N);
}

void BM_soft_add(benchmark::State& s) { run_binary(s, operands().a, operands().b, [](SoftX87 x, SoftX87 y) { return x + y; }); }
void BM_soft_subtract(benchmark::State& s) { run_binary(s, operands().a, operands().b, [](SoftX87 x, SoftX87 y) { return x - y; }); }
void BM_soft_multiply(benchmark::State& s) { run_binary(s, operands().a, operands().b, [](SoftX87 x, SoftX87 y) { return x * y; }); }
void BM_soft_divide(benchmark::State& s) { run_binary(s, operands().a, operands().b, [](SoftX87 x, SoftX87 y) { return x / y; }); }
// The operands have both signs, so the absolute value is taken first and its cost is part of the
// figure.
void BM_soft_sqrt(benchmark::State& s) { run_unary<SoftX87, SoftX87>(s, operands().a, [](SoftX87 x) { return sx_sqrt(sx_abs(x)); }); }
void BM_soft_to_float(benchmark::State& s) { run_unary<SoftX87, float>(s, operands().a, [](SoftX87 x) { return sx_to_float(x); }); }
void BM_soft_from_float(benchmark::State& s) { run_unary<float, SoftX87>(s, operands().fa, [](float x) { return sx_from_float(x); }); }
void BM_soft_float_sum(benchmark::State& s) { run_binary(s, operands().fa, operands().fb, [](float x, float y) { return sx_float_sum(x, y); }); }
void BM_soft_float_difference(benchmark::State& s) { run_binary(s, operands().fa, operands().fb, [](float x, float y) { return sx_float_difference(x, y); }); }
// Takes floats and gives SoftX87, which run_binary's single type cannot express, hence a loop of
// its own with the same counting.
void BM_soft_wide_difference(benchmark::State& s)
{
    const Operands& o = operands();
    std::vector<SoftX87> out(N);
    for (auto _ : s) {
        for (int i = 0; i < N; ++i) out[i] = sx_wide_difference(o.fa[i], o.fb[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    s.SetItemsProcessed(s.iterations() * N);
}
// One call per iteration on a fixed angle, pi/16 or about 0.196, with no item count set: read its
// time per iteration, not items/s.
void BM_soft_partial_tangent(benchmark::State& s)
{
    SoftX87 theta = sx_pi() / sx_from_int16(16), ty, tx;
    for (auto _ : s) {
        sx_partial_tangent(theta, &ty, &tx);
        benchmark::DoNotOptimize(ty);
    }
}

// What long double is depends on the target, so these are figures for x87 hardware only where the
// type is the x87 format.
void BM_long_double_add(benchmark::State& s) { run_binary(s, operands().la, operands().lb, [](long double x, long double y) { return x + y; }); }
void BM_long_double_multiply(benchmark::State& s) { run_binary(s, operands().la, operands().lb, [](long double x, long double y) { return x * y; }); }
void BM_long_double_divide(benchmark::State& s) { run_binary(s, operands().la, operands().lb, [](long double x, long double y) { return x / y; }); }
void BM_long_double_to_float(benchmark::State& s) { run_unary<long double, float>(s, operands().la, [](long double x) { return static_cast<float>(x); }); }

// Registration is what makes a benchmark run: a BM_ function without its line here would compile
// and never be timed.
BENCHMARK(BM_soft_add);
BENCHMARK(BM_soft_subtract);
BENCHMARK(BM_soft_multiply);
BENCHMARK(BM_soft_divide);
BENCHMARK(BM_soft_sqrt);
BENCHMARK(BM_soft_to_float);
BENCHMARK(BM_soft_from_float);
BENCHMARK(BM_soft_float_sum);
BENCHMARK(BM_soft_float_difference);
BENCHMARK(BM_soft_wide_difference);
BENCHMARK(BM_soft_partial_tangent);
BENCHMARK(BM_long_double_add);
BENCHMARK(BM_long_double_multiply);
BENCHMARK(BM_long_double_divide);
BENCHMARK(BM_long_double_to_float);

#if defined(__SIZEOF_FLOAT128__)
// These need only the compiler's own __float128 operators, so their condition is the compiler's
// macro; the pair above also needs a square root and a tangent, and has a condition of its own.
void BM_float128_add(benchmark::State& s) { run_binary(s, operands().qa, operands().qb, [](__float128 x, __float128 y) { return x + y; }); }
void BM_float128_multiply(benchmark::State& s) { run_binary(s, operands().qa, operands().qb, [](__float128 x, __float128 y) { return x * y; }); }
void BM_float128_divide(benchmark::State& s) { run_binary(s, operands().qa, operands().qb, [](__float128 x, __float128 y) { return x / y; }); }
void BM_float128_to_float(benchmark::State& s) { run_unary<__float128, float>(s, operands().qa, [](__float128 x) { return static_cast<float>(x); }); }
BENCHMARK(BM_float128_add);
BENCHMARK(BM_float128_multiply);
BENCHMARK(BM_float128_divide);
BENCHMARK(BM_float128_to_float);
#endif

}  // namespace

// Supplies main, which reads the --benchmark_ options and runs the registered benchmarks.
BENCHMARK_MAIN();
