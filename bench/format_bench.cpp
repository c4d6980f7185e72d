// The formatter beside the C library's snprintf, in one run: the program's two messages'
// numbers, then random bit patterns of every exponent (long exact expansions). items/s
// is conversions per second; compare each pair as a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "format/format.h"

namespace {

std::vector<double> random_doubles()
{
    std::vector<double> values(4096);
    uint64_t state = 1;
    for (double& v : values) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const uint64_t bits = state ^ (state >> 29);
        std::memcpy(&v, &bits, sizeof v);
    }
    return values;
}

using Format = size_t (*)(char*, size_t, double, int, int);

size_t snprintf_fixed(char* out, size_t size, double value, int width, int precision)
{
    return static_cast<size_t>(std::snprintf(out, size, "%*.*f", width, precision, value));
}

size_t snprintf_exponent(char* out, size_t size, double value, int width, int precision)
{
    return static_cast<size_t>(std::snprintf(out, size, "%*.*e", width, precision, value));
}

void run(benchmark::State& state, Format format, const std::vector<double>& values, int width, int precision)
{
    char out[512];
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(format(out, sizeof out, values[i], width, precision));
        benchmark::ClobberMemory();
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

const std::vector<double> kSpeeds = {3246.214, 2.17092, 0.0217092, 123456.5};
const std::vector<double> kErrors = {2.26e-6, 0.25, 1e-4, 3.5e-7};
const std::vector<double> kRandom = random_doubles();

// The program's "%8.3f" and "%10.2e" (three exponent digits for ours, the C library's own
// form for snprintf: the same work).
void BM_fixed_ours(benchmark::State& s) { run(s, format_fixed, kSpeeds, 8, 3); }
void BM_fixed_snprintf(benchmark::State& s) { run(s, snprintf_fixed, kSpeeds, 8, 3); }
void BM_exponent_ours(benchmark::State& s) { run(s, format_exponent, kErrors, 10, 2); }
void BM_exponent_snprintf(benchmark::State& s) { run(s, snprintf_exponent, kErrors, 10, 2); }
void BM_random_fixed_ours(benchmark::State& s) { run(s, format_fixed, kRandom, 8, 3); }
void BM_random_fixed_snprintf(benchmark::State& s) { run(s, snprintf_fixed, kRandom, 8, 3); }
void BM_random_exponent_ours(benchmark::State& s) { run(s, format_exponent, kRandom, 10, 2); }
void BM_random_exponent_snprintf(benchmark::State& s) { run(s, snprintf_exponent, kRandom, 10, 2); }
BENCHMARK(BM_fixed_ours);
BENCHMARK(BM_fixed_snprintf);
BENCHMARK(BM_exponent_ours);
BENCHMARK(BM_exponent_snprintf);
BENCHMARK(BM_random_fixed_ours);
BENCHMARK(BM_random_fixed_snprintf);
BENCHMARK(BM_random_exponent_ours);
BENCHMARK(BM_random_exponent_snprintf);

}  // namespace

BENCHMARK_MAIN();
