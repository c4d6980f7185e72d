// The POSIX wall clock's conversion of an instant to nanoseconds of the local day: past
// January 2038 too, where a 32-bit time_t (the i686 build's, without 64-bit time) wraps.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <time.h>

#include <gtest/gtest.h>

#include "platform/posix/local_day_posix.h"
#include "platform/internal/os_clock.h"

namespace {

// Checks posix_local_day_nanoseconds by switching the process to each case's time zone, converting
// one instant and comparing it with a clock time spelled out through day_ns. The zone lives in the
// TZ variable, which the whole process shares, so the test puts the old value back before it
// asserts anything.
constexpr int64_t kSecond = NANOSECONDS_PER_SECOND;

constexpr int64_t day_ns(int hours, int minutes, int seconds)
{
    return ((hours * 60LL + minutes) * 60LL + seconds) * kSecond;
}

struct InstantCase {
    const char* name;
    const char* zone;  // a POSIX TZ string: no zone file needed
    int64_t seconds_since_epoch;
    int64_t nanoseconds;
    int64_t want;
};

// In the case three hours east, 2179087200 is 22:00:00 UTC; adding three hours passes midnight, so
// the result restarts at 01:00:00.
const InstantCase kInstants[] = {
    {"In2026", "UTC0", 1767311998, 250000000, day_ns(23, 59, 58) + 250000000},
    {"LastSecondOf32BitTime", "UTC0", 2147483647, 999999999, day_ns(3, 14, 7) + 999999999},
    {"FirstSecondPast32BitTime", "UTC0", 2147483648LL, 0, day_ns(3, 14, 8)},
    {"In2039", "UTC0", 2191754096LL, 500000000, day_ns(12, 34, 56) + 500000000},
    {"In2039ThreeHoursEastIntoTheNextDay", "XST-3", 2179087200LL, 1, day_ns(1, 0, 0) + 1},
    {"Past32BitUnsignedTime", "UTC0", 4294967296LL, 0, day_ns(6, 28, 16)},
};

class PosixLocalDay : public testing::TestWithParam<InstantCase> {};

TEST_P(PosixLocalDay, IsTheLocalTimeOfDayOfTheInstant)
{
    const InstantCase c = GetParam();
    const char* saved = std::getenv("TZ");
    // Copied because the setenv below may invalidate the string getenv returned; afterwards the
    // pointer only tells whether TZ was set.
    const std::string previous = saved ? saved : "";
    setenv("TZ", c.zone, 1);
    tzset();
    int64_t got = -1;
    const bool read = posix_local_day_nanoseconds(c.seconds_since_epoch, c.nanoseconds, &got);
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // A failed ASSERT returns at once, so asserting earlier would leave the case's zone in force
    // for later tests.
    ASSERT_TRUE(read);
    EXPECT_EQ(c.want, got);
}

INSTANTIATE_TEST_SUITE_P(Instants, PosixLocalDay, testing::ValuesIn(kInstants),
                         [](const testing::TestParamInfo<InstantCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
