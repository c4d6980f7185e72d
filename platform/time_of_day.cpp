// The time of day as the core sees it: the local time read once at start, advanced by
// the steady clock.
//
// The speed loop times itself with differences of time-of-day readings. Re-reading the
// wall clock every time would let an NTP correction, a DST change or an administrator's
// "date" shorten, stretch or skew the measurement by an hour. Reading it once and
// advancing it by a clock that cannot jump keeps every difference real time, while the
// readings still look like (and wrap like) the local time of day.
#include "platform/internal/os_clock.h"
#include "platform/platform.h"

namespace {
int64_t anchor_day_ns;
int64_t anchor_steady_ns;
bool anchored;

constexpr int64_t NS_PER_SECOND = 1000000000LL;
constexpr int64_t NS_PER_HUNDREDTH = NS_PER_SECOND / 100;
}  // namespace

void platform_clock_start()
{
    anchor_day_ns = os_local_day_nanoseconds();
    anchor_steady_ns = os_steady_nanoseconds();
    anchored = true;
}

void platform_time_of_day(TimeOfDay* out)
{
    if (!anchored) platform_clock_start();
    const int64_t advanced = os_steady_nanoseconds() - anchor_steady_ns;
    const int64_t day_ns = (anchor_day_ns + advanced) % NANOSECONDS_PER_DAY;
    const int64_t whole_seconds = day_ns / NS_PER_SECOND;
    out->hours = static_cast<uint8_t>(whole_seconds / 3600);
    out->minutes = static_cast<uint8_t>(whole_seconds / 60 % 60);
    out->seconds = static_cast<uint8_t>(whole_seconds % 60);
    out->hundredths = static_cast<uint8_t>(day_ns % NS_PER_SECOND / NS_PER_HUNDREDTH);
}
