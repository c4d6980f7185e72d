// The POSIX clocks: the local wall-clock time of day and the steady clock, and why a
// clock read failed.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <time.h>

#include "../internal/os_clock.h"
#include "clock_error_posix.h"
#include "local_day_posix.h"

// A 32-bit time_t runs out in January 2038, after which the wall-clock anchor would be
// built from a wrapped count: 32-bit builds ask for 64-bit time (_TIME_BITS=64).
static_assert(sizeof(time_t) >= 8, "a 32-bit time_t ends in 2038: build with -D_TIME_BITS=64");

namespace {
int clock_errno;
}  // namespace

bool posix_clock_failed()
{
    clock_errno = errno;
    return false;
}

bool posix_local_day_nanoseconds(int64_t seconds_since_epoch, int64_t nanoseconds, int64_t* out)
{
    const time_t instant = static_cast<time_t>(seconds_since_epoch);
    struct tm local;
    errno = 0;
    if (localtime_r(&instant, &local) == nullptr) return posix_clock_failed();
    const int64_t seconds = (local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec;
    *out = (seconds * NANOSECONDS_PER_SECOND + nanoseconds) % NANOSECONDS_PER_DAY;
    return true;
}

bool os_local_day_nanoseconds(int64_t* out)
{
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return posix_clock_failed();
    return posix_local_day_nanoseconds(now.tv_sec, now.tv_nsec, out);
}

bool os_steady_nanoseconds(int64_t* out)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return posix_clock_failed();
    *out = static_cast<int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
    return true;
}

const char* os_clock_error()
{
    return clock_errno != 0 ? std::strerror(clock_errno) : "unknown error";
}
