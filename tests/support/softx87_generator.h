// Operands for the software x87's random sweeps, skewed towards the cases that go wrong,
// and the sweeps' length and seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "softx87/softx87.h"
#include "tests/support/softx87_bits.h"

namespace softx87_sweep {

constexpr uint64_t J = 0x8000000000000000u;
constexpr uint64_t ONES = 0xFFFFFFFFFFFFFFFFu;

// The seed of the sweeps against the x87, the same in every run.
constexpr uint64_t FIXED_SWEEP_SEED = 20240607;

// Operations per sweep: SOFTX87_SWEEP from the environment, 200000 by default (a few
// seconds in all). A longer run, every sweep of softx87_test (all their suites end in
// Sweep): SOFTX87_SWEEP=20000000 ./build/tests/softx87_test --gtest_filter='*Sweep*'.
inline long sweep_count()
{
    const char* s = std::getenv("SOFTX87_SWEEP");
    long n = s ? std::atol(s) : 0;
    return n > 0 ? n : 200000;
}

// The seed of the sweeps that change from run to run: SOFTX87_SEED from the environment,
// to repeat a run, or a fresh one. Printed, so that a failure can be run again.
inline uint64_t run_seed(const char* sweep)
{
    const char* s = std::getenv("SOFTX87_SEED");
    uint64_t seed = s ? std::strtoull(s, nullptr, 0) : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    std::printf("%s: SOFTX87_SEED=%llu\n", sweep, static_cast<unsigned long long>(seed));
    return seed;
}

// Values skewed towards where things go wrong: exponents at the format's, double's and
// float's thresholds, significands with long runs of zeros or ones, the special
// encodings now and then.
struct Generator {
    std::mt19937_64 rng;

    explicit Generator(uint64_t seed = FIXED_SWEEP_SEED) : rng(seed) {}

    uint64_t bits() { return rng(); }
    uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng() % n); }

    uint64_t significand()
    {
        uint64_t r = bits();
        switch (below(8)) {
        case 0: return J | r;
        case 1: return J | (r >> below(64));                         // long run of zeros
        case 2: return ONES << below(64) | (r >> (60 + below(4)));   // long run of ones
        case 3: return J;
        case 4: return ONES;
        case 5: return J | (r << below(64));                         // zeros at the bottom
        case 6: return ONES - (r >> below(64));                      // ones at the top
        default: return J | (uint64_t{1} << below(63)) | (r & 0xFF);
        }
    }

    int32_t exponent()
    {
        static const int32_t centres[] = {0x3FFF, 0x0001, 0x7FFE, 0x3F81, 0x407E, 0x3C01, 0x43FE, 0x3F6A, 0x3BCD};
        if (below(6) == 0) return 1 + static_cast<int32_t>(below(0x7FFE));
        int32_t e = centres[below(9)] + static_cast<int32_t>(below(81)) - 40;
        return e < 1 ? 1 : (e > 0x7FFE ? 0x7FFE : e);
    }

    SoftX87 value()
    {
        uint16_t sign = static_cast<uint16_t>(below(2) << 15);
        uint32_t kind = below(64);
        if (kind == 0) return X(sign, 0);
        if (kind == 1) return X(sign | 0x7FFF, J);
        if (kind == 2) return X(sign | 0x7FFF, J | QUIET | (bits() >> 2));
        if (kind == 3) return X(sign | 0x7FFF, J | (bits() >> 2) | 1);
        if (kind < 8) return X(sign, significand() >> below(64));              // denormal
        if (kind == 8) return X(sign, J | (bits() >> 1));                      // pseudo-denormal
        if (kind == 9) return X(sign | static_cast<uint16_t>(exponent()), bits() >> 1);  // unnormal
        return X(sign | static_cast<uint16_t>(exponent()), significand());
    }

    // b related to a: near exponents, near significands, exact negatives.
    SoftX87 partner(SoftX87 a)
    {
        switch (below(6)) {
        case 0:
        case 1: return value();
        case 2: {
            int32_t e = (a.sign_exponent & 0x7FFF) + static_cast<int32_t>(below(7)) - 3;
            static const int32_t far[] = {0, 1, 62, 63, 64, 65, 66, 127, 128, 129};
            if (below(2)) e = (a.sign_exponent & 0x7FFF) - far[below(10)];
            if (e < 1 || e > 0x7FFE) return value();
            return X(static_cast<uint16_t>((a.sign_exponent & 0x8000) ^ (below(2) << 15)) | static_cast<uint16_t>(e),
                     significand());
        }
        case 3: return X(a.sign_exponent ^ 0x8000, a.significand ^ (bits() >> (40 + below(24))));
        case 4: return X(static_cast<uint16_t>(a.sign_exponent ^ (below(2) << 15)), a.significand + below(5) - 2);
        default: {
            // An exponent that puts a * b or a / b next to 1, the underflow threshold or
            // the overflow threshold, with a significand near 1 or near 2.
            int32_t ea = a.sign_exponent & 0x7FFF;
            static const int32_t product_targets[] = {0x3FFF, 1, 0x7FFE};
            int32_t t = product_targets[below(3)];
            int32_t eb = below(2) ? t + 0x3FFF - ea : ea - t + 0x3FFF;  // for a * b, for a / b
            eb += static_cast<int32_t>(below(3)) - 1;
            if (eb < 1 || eb > 0x7FFE) return value();
            uint64_t m = below(2) ? ONES - (bits() >> (32 + below(32))) : J + (bits() >> (32 + below(32)));
            return X(static_cast<uint16_t>(below(2) << 15) | static_cast<uint16_t>(eb), m);
        }
        }
    }

    static constexpr uint64_t QUIET = 0x4000000000000000u;
};

}  // namespace softx87_sweep
