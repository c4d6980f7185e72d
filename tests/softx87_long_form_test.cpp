// The software x87's fast paths against the long forms beside them, value and flags, on
// every target: the inline add, subtract, multiply and divide of two normal operands
// against the general paths that serve the other operands too (add_special, mul_special,
// div_special: plain unpacking, one core per operation, one rounding), and the fused sum
// of two products against the separate operations. TestFloat holds its fast
// implementation against a slow, plain one the same way. Where there is an x87, the
// sweeps of softx87_hardware_test hold both against it as well.
//
// Seeded afresh in every run, and the seed printed: SOFTX87_SEED=<seed> repeats a run,
// SOFTX87_SWEEP=<count> lengthens it (tests/support/softx87_generator.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "softx87/softx87.h"
#include "tests/support/softx87_bits.h"
#include "tests/support/softx87_generator.h"

namespace {

using namespace softx87_sweep;

template <typename F>
Outcome run(F f, unsigned sticky)
{
    sx_flags = sticky;
    SoftX87 v = f();
    return Outcome{v, sx_flags};
}

struct FastAndLong {
    const char* name;
    SoftX87 (*fast)(SoftX87, SoftX87);
    SoftX87 (*long_form)(SoftX87, SoftX87);
};

const FastAndLong kOperations[] = {
    {"add", [](SoftX87 a, SoftX87 b) { return a + b; },
     [](SoftX87 a, SoftX87 b) { return sx_detail::add_special(a, b, 0); }},
    {"subtract", [](SoftX87 a, SoftX87 b) { return a - b; },
     [](SoftX87 a, SoftX87 b) { return sx_detail::add_special(a, b, 1); }},
    {"multiply", [](SoftX87 a, SoftX87 b) { return a * b; }, sx_detail::mul_special},
    {"divide", [](SoftX87 a, SoftX87 b) { return a / b; }, sx_detail::div_special},
};

class FastPathSweep : public testing::TestWithParam<FastAndLong> {};

TEST_P(FastPathSweep, MatchesTheLongForm)
{
    const FastAndLong& op = GetParam();
    Generator g(run_seed((std::string("FastPathSweep.") + op.name).c_str()));
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value(), b = g.partner(a);
        if (g.below(2)) std::swap(a, b);
        // Inexact already set every other time, as in a long run, where the fast paths
        // skip raising it again.
        unsigned sticky = (i & 1) ? SX_INEXACT : 0;
        Outcome fast = run([&] { return op.fast(a, b); }, sticky);
        Outcome slow = run([&] { return op.long_form(a, b); }, sticky);
        if (!(fast == slow)) {
            ++failures;
            EXPECT_EQ(fast, slow) << op.name << " " << hex(a) << ", " << hex(b);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Softx87, FastPathSweep, testing::ValuesIn(kOperations),
                         [](const testing::TestParamInfo<FastAndLong>& i) { return std::string(i.param.name); });

// The products: each pair related as in the binary sweep, and the second product near
// the first (so that the sum cancels) every other time.
TEST(FastPathSweepProducts, MatchTheSeparateOperations)
{
    Generator g(run_seed("FastPathSweepProducts"));
    long n = sweep_count(), failures = 0;
    for (long i = 0; i < n && failures < 10; ++i) {
        SoftX87 a = g.value(), b = g.partner(a);
        SoftX87 c = g.value(), d = g.partner(c);
        if (g.below(2)) {
            c = g.partner(a);
            d = g.partner(b);
        }
        unsigned sticky = (i & 2) ? SX_INEXACT : 0;
        unsigned subtract = i & 1;
        Outcome fast = run([&] { return subtract ? sx_difference_of_products(a, b, c, d)
                                                 : sx_sum_of_products(a, b, c, d); },
                           sticky);
        Outcome slow = run([&] { return sx_detail::products_long_form(a, b, c, d, subtract); }, sticky);
        if (!(fast == slow)) {
            ++failures;
            EXPECT_EQ(fast, slow) << (subtract ? "difference " : "sum ") << hex(a) << " " << hex(b) << " "
                                  << hex(c) << " " << hex(d);
        }
    }
}

}  // namespace
