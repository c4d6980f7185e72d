// Inputs for the software x87's benchmarks: the repeated input (the test signal, as the
// program's timed loop transforms it pair after pair) or several fresh ones (the test
// signal's generator from other seeds), through which the timed pairs cycle, so that
// branches that follow the data cannot learn one input; and the lane of the rounding test
// a benchmark forces. Both are Google Benchmark arguments.
#pragma once

#include <cstdint>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "kernel/complex_fft.h"
#include "measure/signal_generator.h"
#include "softx87/butterfly_fma.h"

// count buffers of n points each, one after the other, on a 64-byte boundary: buffer j
// from the generator seeded TEST_SEED + j (buffer 0 is the test signal). The caller
// frees it with std::free.
inline ComplexSample* fresh_inputs(int count, int n)
{
    auto* x = static_cast<ComplexSample*>(std::aligned_alloc(64, sizeof(ComplexSample) * count * n));
    for (int j = 0; j < count; ++j) {
        test_random_seed(static_cast<uint16_t>(TEST_SEED + j));
        ComplexSample* b = x + static_cast<ptrdiff_t>(j) * n;
        for (int k = 0; k < n; ++k) {
            b[k].re = test_signal_value(test_random_next());
            b[k].im = test_signal_value(test_random_next());
        }
    }
    return x;
}

// The inputs' argument: 1, the repeated input, and 8 fresh ones.
constexpr int64_t REPEATED_INPUT = 1;
constexpr int64_t FRESH_INPUTS = 8;

// The lane argument: -1 the processor's own, else the SxFmaLaneKind forced. False, with
// the benchmark skipped, where the processor lacks it.
constexpr int64_t OWN_LANE = -1;

inline bool force_lane(benchmark::State& state, int64_t lane)
{
    if (lane == OWN_LANE) return true;
    if (sx_fma_force(static_cast<SxFmaLaneKind>(lane))) return true;
    state.SkipWithError("this processor has no such lane");
    return false;
}

// Both arguments, every lane: {inputs, lane}.
inline void inputs_and_lanes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"inputs", "lane"});
    for (int64_t inputs : {REPEATED_INPUT, FRESH_INPUTS})
        for (int64_t lane : {OWN_LANE, int64_t{SX_LANE_FUSED}, int64_t{SX_LANE_SCALAR}, int64_t{SX_LANE_AVX2},
                             int64_t{SX_LANE_AVX512}})
            b->Args({inputs, lane});
}

inline void inputs_only(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"inputs"});
    b->Arg(REPEATED_INPUT)->Arg(FRESH_INPUTS);
}

// Forward-and-inverse pairs of n points in place, as the program's timed loop runs them,
// cycling through the inputs of state.range(0) (each carried on by its own pairs), with
// the lane of state.range(1) forced where lanes is true (given back after). False, with
// nothing run, where the processor lacks the lane; the caller sets its counters.
inline bool run_fresh_pairs(benchmark::State& state, TransformRoutine transform, bool lanes, int n)
{
    const int inputs = static_cast<int>(state.range(0));
    if (lanes && !force_lane(state, state.range(1))) return false;
    ComplexSample* x = fresh_inputs(inputs, n);
    int next = 0;
    for (auto _ : state) {
        ComplexSample* b = x + static_cast<ptrdiff_t>(next) * n;
        transform(b, static_cast<int16_t>(n), FFT_FORWARD);
        transform(b, static_cast<int16_t>(n), FFT_INVERSE);
        next = next + 1 == inputs ? 0 : next + 1;
        benchmark::ClobberMemory();
    }
    sx_fma_unforce();
    std::free(x);
    return true;
}
