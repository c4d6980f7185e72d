// Speed of the kernel beside its literal transcription, its throughput floor and FFTW,
// all on the 1024-point test signal in one run; the same kernel over the software x87
// and over binary128; then cost by size and the clock's cost.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "bench/binary128_kernel.h"
#include "bench/fresh_inputs.h"
#include "bench/floor_kernel.h"
#include "bench/plain_transcription.h"
#include "kernel/complex_fft.h"
#include "kernel/complex_fft_variants.h"
#include "driver/speed_measurement.h"
#include "measure/clock.h"
#include "measure/signal_generator.h"
#include "reference/reference_fft.h"

#ifdef DRAVOLIN_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int kPoints = 1024;

constexpr int log2_of(int n) { return n > 1 ? 1 + log2_of(n / 2) : 0; }

constexpr double kPairFlopsMillions = 2 * 5.0 * kPoints * log2_of(kPoints) / 1e6;  // 5 N log2 N per transform

// A buffer on a 64 KB boundary, so that every size up to 8192 is accepted.
ComplexSample* aligned_buffer()
{
    auto* buffer = static_cast<ComplexSample*>(std::aligned_alloc(65536, 65536));
    std::memset(buffer, 0, 65536);
    return buffer;
}

void pair_counters(benchmark::State& state)
{
    const double pairs = static_cast<double>(state.iterations());
    state.counters["dravolins"] = benchmark::Counter(pairs * PAIR_WORK_MILLIONS, benchmark::Counter::kIsRate);
    state.counters["mflops"] = benchmark::Counter(pairs * kPairFlopsMillions, benchmark::Counter::kIsRate);
}

// Forward-and-inverse pairs in place, as the timed loop runs them.
void BM_Pair(benchmark::State& state, TransformRoutine transform)
{
    ComplexSample* x = aligned_buffer();
    fill_test_signal(x, kPoints);
    for (auto _ : state) {
        transform(x, kPoints, FFT_FORWARD);
        transform(x, kPoints, FFT_INVERSE);
        benchmark::ClobberMemory();
    }
    pair_counters(state);
    std::free(x);
}

int16_t floor_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    floor_fft(x, n, direction);
    return FFT_OK;
}

BENCHMARK_CAPTURE(BM_Pair, kernel, complex_fft);
// The transcription as a plain program is built: the baseline the kernel is held to.
BENCHMARK_CAPTURE(BM_Pair, transcription, plain_transcription_fft);
#ifdef DRAVOLIN_BENCH_STRICT_TRANSCRIPTION
// The project's own build of it, in Clang's strict exception mode: for reference only.
BENCHMARK_CAPTURE(BM_Pair, transcription_strict_fp, reference_complex_fft);
#endif
BENCHMARK_CAPTURE(BM_Pair, floor, floor_transform);

// The one kernel source over each extended arithmetic it can be instantiated for.
#if DRAVOLIN_LONG_DOUBLE_IS_X87
BENCHMARK_CAPTURE(BM_Pair, hardware_x87, complex_fft_hardware_x87);
#endif
// The software x87 also on 8 fresh inputs and with each lane of its rounding test forced
// (BM_SoftPair below).
BENCHMARK_CAPTURE(BM_Pair, software_x87, complex_fft_software_x87);
// The same by the software x87's separate operations alone: what the fused butterflies
// gain.
BENCHMARK_CAPTURE(BM_Pair, software_x87_separate, complex_fft_software_x87_separate);

// Pairs cycling through the repeated input or 8 fresh ones (bench/fresh_inputs.h), the
// software x87's with each lane forced (lane -1 the processor's own, 0 none), the
// hardware x87 beside them in the same run.
void BM_SoftPair(benchmark::State& state, TransformRoutine transform, bool lanes)
{
    if (run_fresh_pairs(state, transform, lanes, kPoints)) pair_counters(state);
}
BENCHMARK_CAPTURE(BM_SoftPair, software_x87, complex_fft_software_x87, true)->Apply(inputs_and_lanes);
BENCHMARK_CAPTURE(BM_SoftPair, software_x87_separate, complex_fft_software_x87_separate, false)->Apply(inputs_only);
#if DRAVOLIN_LONG_DOUBLE_IS_X87
BENCHMARK_CAPTURE(BM_SoftPair, hardware_x87, complex_fft_hardware_x87, false)->Apply(inputs_only);
#endif
#if DRAVOLIN_HAVE_BINARY128
BENCHMARK_CAPTURE(BM_Pair, binary128, complex_fft_binary128);
#endif

#ifdef DRAVOLIN_HAVE_FFTW
// FFTW in the same precision, in place and planned with FFTW_MEASURE. Its backward
// transform is unscaled, so the pair scales by 1/n as ours does.
void BM_Pair_fftw_long_double(benchmark::State& state)
{
    auto* data = static_cast<fftwl_complex*>(fftwl_malloc(sizeof(fftwl_complex) * kPoints));
    fftwl_plan forward = fftwl_plan_dft_1d(kPoints, data, data, FFTW_FORWARD, FFTW_MEASURE);
    fftwl_plan backward = fftwl_plan_dft_1d(kPoints, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    ComplexSample signal[kPoints];
    fill_test_signal(signal, kPoints);
    for (int k = 0; k < kPoints; ++k) {
        data[k][0] = signal[k].re;
        data[k][1] = signal[k].im;
    }
    const long double q = 1.0L / kPoints;
    for (auto _ : state) {
        fftwl_execute(forward);
        for (int k = 0; k < kPoints; ++k) {
            data[k][0] *= q;
            data[k][1] *= q;
        }
        fftwl_execute(backward);
        benchmark::ClobberMemory();
    }
    pair_counters(state);
    fftwl_destroy_plan(forward);
    fftwl_destroy_plan(backward);
    fftwl_free(data);
}
BENCHMARK(BM_Pair_fftw_long_double);

// Context only: FFTW in single precision with SIMD, a different kind of arithmetic.
void BM_Pair_fftw_float(benchmark::State& state)
{
    auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kPoints));
    fftwf_plan forward = fftwf_plan_dft_1d(kPoints, data, data, FFTW_FORWARD, FFTW_MEASURE);
    fftwf_plan backward = fftwf_plan_dft_1d(kPoints, data, data, FFTW_BACKWARD, FFTW_MEASURE);
    ComplexSample signal[kPoints];
    fill_test_signal(signal, kPoints);
    for (int k = 0; k < kPoints; ++k) {
        data[k][0] = signal[k].re;
        data[k][1] = signal[k].im;
    }
    const float q = 1.0f / kPoints;
    for (auto _ : state) {
        fftwf_execute(forward);
        for (int k = 0; k < kPoints; ++k) {
            data[k][0] *= q;
            data[k][1] *= q;
        }
        fftwf_execute(backward);
        benchmark::ClobberMemory();
    }
    pair_counters(state);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(data);
}
BENCHMARK(BM_Pair_fftw_float);
#endif

// One forward transform of each size; the counter is the time per N log2 N.
void BM_Size(benchmark::State& state, TransformRoutine transform)
{
    const auto n = static_cast<int16_t>(state.range(0));
    ComplexSample* x = aligned_buffer();
    fill_test_signal(x, n);
    for (auto _ : state) {
        transform(x, n, FFT_FORWARD);
        transform(x, n, FFT_INVERSE);
        benchmark::ClobberMemory();
    }
    const double n_log_n = 2.0 * n * std::log2(static_cast<double>(n));
    state.counters["per_NlogN"] = benchmark::Counter(
        n_log_n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::free(x);
}
BENCHMARK_CAPTURE(BM_Size, kernel, complex_fft)->RangeMultiplier(2)->Range(4, 8192);
BENCHMARK_CAPTURE(BM_Size, transcription, plain_transcription_fft)->RangeMultiplier(2)->Range(4, 8192);

// One reading of the clock, as the timed loop takes after every pair.
void BM_ClockSeconds(benchmark::State& state)
{
    platform_clock_start();
    double reading = 0;
    for (auto _ : state) {
        clock_seconds(&reading);
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ClockSeconds);

}  // namespace

BENCHMARK_MAIN();
