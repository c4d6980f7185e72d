// The time-of-day clock: readings as seconds, and the port layer's steady time of day.
#include <gtest/gtest.h>

#include "measure/clock.h"
#include "platform/internal/os_clock.h"
#include "platform/platform.h"
#include "tests/support/fake_os.h"

namespace {

struct ReadingCase {
    TimeOfDay reading;
    double seconds;
};

// 82800 and 86399 exceed a 16-bit integer: the sum must not be formed in one.
const ReadingCase kReadings[] = {
    {{0, 0, 0, 0}, 0.0},           // midnight, the smallest reading
    {{23, 59, 59, 99}, 86399.99},  // the largest: a reading after midnight is smaller
    {{1, 2, 3, 4}, 3723.04},
    {{10, 0, 0, 0}, 36000.0},
    {{23, 0, 0, 0}, 82800.0},
    {{12, 34, 56, 78}, 45296.78},
    {{0, 0, 0, 1}, 0.01},
    {{9, 59, 59, 50}, 35999.5},
    // 14/100 rounded to double first and then added would round twice and land one ulp
    // above 1.14: the hundredths are divided in extended, as the whole sum is formed.
    {{0, 0, 1, 14}, 1.14},
};

class ClockSecondsOf : public testing::TestWithParam<ReadingCase> {};

TEST_P(ClockSecondsOf, IsTheSumOfTheFields)
{
    EXPECT_EQ(GetParam().seconds, clock_seconds_of(&GetParam().reading));
}

INSTANTIATE_TEST_SUITE_P(Readings, ClockSecondsOf, testing::ValuesIn(kReadings));

// ---- The port layer's time of day, over scripted raw clocks ------------------------

struct TimeOfDayCase {
    const char* name;
    int64_t anchor_ns;    // wall clock at start-up
    int64_t advanced_ns;  // steady time since start-up
    int64_t wall_jump_ns;  // the wall clock's step after start-up
    TimeOfDay want;
};

constexpr int64_t kSecond = NANOSECONDS_PER_SECOND;
constexpr int64_t kHour = 3600 * kSecond;

const TimeOfDayCase kTimesOfDay[] = {
    {"AtTheAnchor", fake_day_ns(10, 0, 0, 0), 0, 0, {10, 0, 0, 0}},
    {"HundredthsAreTruncated", fake_day_ns(10, 0, 0, 0), 1239999999, 0, {10, 0, 1, 23}},
    {"LastNanosecondOfASecond", fake_day_ns(1, 2, 3, 0), kSecond - 1, 0, {1, 2, 3, 99}},
    {"CarriesIntoMinutesAndHours", fake_day_ns(9, 59, 59, 95), 100000000LL, 0, {10, 0, 0, 5}},
    {"WrapsAtMidnight", fake_day_ns(23, 59, 58, 0), 3 * kSecond, 0, {0, 0, 1, 0}},
    {"IgnoresAWallClockStepBack", fake_day_ns(10, 0, 0, 0), 5 * kSecond, -kHour, {10, 0, 5, 0}},
    {"IgnoresAWallClockStepAhead", fake_day_ns(10, 0, 0, 0), 5 * kSecond, kHour, {10, 0, 5, 0}},
};

class PlatformTimeOfDay : public testing::TestWithParam<TimeOfDayCase> {};

TEST_P(PlatformTimeOfDay, IsTheAnchorAdvancedByTheSteadyClock)
{
    const TimeOfDayCase c = GetParam();
    fake_os_reset();
    fake_os.wall_day_ns = c.anchor_ns;
    fake_os.wall_jump_ns = c.wall_jump_ns;
    fake_os.steady_step_ns = 0;
    platform_clock_start();
    fake_os.steady_ns += c.advanced_ns;
    TimeOfDay got;
    platform_time_of_day(&got);
    EXPECT_EQ(c.want.hours, got.hours);
    EXPECT_EQ(c.want.minutes, got.minutes);
    EXPECT_EQ(c.want.seconds, got.seconds);
    EXPECT_EQ(c.want.hundredths, got.hundredths);
}

INSTANTIATE_TEST_SUITE_P(Readings, PlatformTimeOfDay, testing::ValuesIn(kTimesOfDay),
                         [](const testing::TestParamInfo<TimeOfDayCase>& info) {
                             return std::string(info.param.name);
                         });

// The steady clock moves 4 ms per reading from 01:02:03.04 exactly: the first two
// readings fall in the same hundredth, the third in the next.
TEST(ClockSeconds, ReadsThePlatformTimeOfDayInWholeHundredths)
{
    fake_os_reset();
    fake_os.wall_day_ns = fake_day_ns(1, 2, 3, 4);
    fake_os.steady_step_ns = 4000000;
    platform_clock_start();
    double first = -1, second = -1, third = -1;
    clock_seconds(&first);   // +4 ms
    clock_seconds(&second);  // +8 ms
    clock_seconds(&third);   // +12 ms
    EXPECT_EQ(3723.04, first);
    EXPECT_EQ(0.0, second - first);  // two readings within one hundredth are equal
    EXPECT_EQ(3723.05, third);
}

}  // namespace
