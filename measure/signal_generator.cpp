// The test signal generator: seeding, drawing and filling.
#include "measure/signal_generator.h"

#include "extended/extended.h"

TestRandom test_random_state;

namespace {
constexpr uint32_t RANDOM_MULTIPLIER = 214013u;
constexpr uint32_t RANDOM_INCREMENT = 2531011u;
}  // namespace

void test_random_seed(uint16_t seed)
{
    test_random_state.value = seed;
}

int16_t test_random_next()
{
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's definition.
    test_random_state.value = test_random_state.value * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return static_cast<int16_t>((test_random_state.value >> 16) & 0x7FFFu);
}

float test_signal_value(int16_t draw)
{
    const Extended value = ext_from_int<Extended>(draw) / ext_from_double<Extended>(RANDOM_SCALE) -
                           ext_from_double<Extended>(SIGNAL_OFFSET);
    return ext_to_float(value);
}

namespace {
// n is a count of points: none at all when it is zero or negative (read as unsigned, -1
// would be 65535 points, far past any buffer).
unsigned component_count(int16_t n)
{
    return n > 0 ? 2u * static_cast<unsigned>(n) : 0u;
}
}  // namespace

void fill_test_signal(ComplexSample* samples, int16_t n)
{
    test_random_seed(TEST_SEED);
    const unsigned components = component_count(n);
    for (unsigned c = 0; c < components; ++c) {
        sample_component(samples, c) = test_signal_value(test_random_next());
    }
}
