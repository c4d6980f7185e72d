// POSIX services: the state of standard output and the raw clocks.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "internal/local_day_posix.h"
#include "internal/os_clock.h"
#include "internal/os_console.h"
#include "platform/platform.h"

bool platform_console_open()
{
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 || errno != EBADF;
}

bool platform_stdout_is_char_device()
{
    // A character device, not only a terminal: a null device counts too, as a
    // console device does on the systems this program first ran on.
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

bool os_stderr_shares_stdout()
{
    struct stat out, err;
    return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
}

// A 32-bit time_t runs out in January 2038, after which the wall-clock anchor would be
// built from a wrapped count: 32-bit builds ask for 64-bit time (_TIME_BITS=64).
static_assert(sizeof(time_t) >= 8, "a 32-bit time_t ends in 2038: build with -D_TIME_BITS=64");

namespace {
int clock_errno;

bool clock_failed()
{
    clock_errno = errno;
    return false;
}
}  // namespace

bool posix_local_day_nanoseconds(int64_t seconds_since_epoch, int64_t nanoseconds, int64_t* out)
{
    const time_t instant = static_cast<time_t>(seconds_since_epoch);
    struct tm local;
    errno = 0;
    if (localtime_r(&instant, &local) == nullptr) return clock_failed();
    const int64_t seconds = (local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec;
    *out = (seconds * NANOSECONDS_PER_SECOND + nanoseconds) % NANOSECONDS_PER_DAY;
    return true;
}

bool os_local_day_nanoseconds(int64_t* out)
{
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return clock_failed();
    return posix_local_day_nanoseconds(now.tv_sec, now.tv_nsec, out);
}

bool os_steady_nanoseconds(int64_t* out)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return clock_failed();
    *out = static_cast<int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
    return true;
}

// getrusage, not the processor-time clocks of clock_gettime: a library that fakes the
// time (libfaketime) slows or stops those along with the wall and steady clocks, and
// then the stall check would compare one faked clock with another.
bool os_cpu_nanoseconds(int64_t* out)
{
    struct rusage used;
    if (getrusage(RUSAGE_THREAD, &used) != 0) return clock_failed();
    const int64_t microseconds =
        (static_cast<int64_t>(used.ru_utime.tv_sec) + used.ru_stime.tv_sec) * 1000000LL +
        used.ru_utime.tv_usec + used.ru_stime.tv_usec;
    *out = microseconds * 1000;
    return true;
}

const char* os_clock_error()
{
    return clock_errno != 0 ? std::strerror(clock_errno) : "unknown error";
}
