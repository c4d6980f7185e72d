// The processor time of the calling thread, from Linux's RUSAGE_THREAD.
#include <cstdint>
#include <sys/resource.h>

#include "../internal/os_clock.h"
#include "../posix/clock_error_posix.h"

// getrusage, not the processor-time clocks of clock_gettime: a library that fakes the
// time (libfaketime) slows or stops those along with the wall and steady clocks, and
// then the stall check would compare one faked clock with another.
bool os_cpu_nanoseconds(int64_t* out)
{
    struct rusage used;
    if (getrusage(RUSAGE_THREAD, &used) != 0) return posix_clock_failed();
    const int64_t microseconds =
        (static_cast<int64_t>(used.ru_utime.tv_sec) + used.ru_stime.tv_sec) * 1000000LL +
        used.ru_utime.tv_usec + used.ru_stime.tv_usec;
    *out = microseconds * 1000;
    return true;
}
