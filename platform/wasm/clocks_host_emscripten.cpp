// Emscripten's raw clocks, from the JavaScript host (node, or a browser's worker).
#include <cerrno>
#include <cstring>
#include <time.h>

#include <emscripten.h>

#include "../internal/os_clock.h"
#include "platform/platform.h"

namespace {
int clock_errno;

// The local time of day from JavaScript's Date, in milliseconds since local midnight.
// time_t is 32 bits wide here and the C library's local time goes through it, so it ends
// in 2038; Date counts in doubles and knows the host's time zone.
// clang-format off
EM_JS(double, host_local_day_milliseconds, (), {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 +
           now.getMilliseconds();
});

// The processor time the host's process has used, in microseconds, where the host
// tells it: node's process.cpuUsage(). A browser gives a page no such clock: -1.
EM_JS(double, host_cpu_microseconds, (), {
    if (typeof process == "object" && typeof process.cpuUsage == "function") {
        const used = process.cpuUsage();
        return used.user + used.system;
    }
    return -1;
});
// clang-format on
}  // namespace

bool os_local_day_nanoseconds(int64_t* out)
{
    const double milliseconds = host_local_day_milliseconds();
    *out = static_cast<int64_t>(milliseconds) * 1000000LL % NANOSECONDS_PER_DAY;
    return true;
}

bool os_steady_nanoseconds(int64_t* out)
{
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        clock_errno = errno;
        return false;
    }
    *out = static_cast<int64_t>(now.tv_sec) * NANOSECONDS_PER_SECOND + now.tv_nsec;
    return true;
}

// The stall check's processor time. Emscripten has no processor-time clock at all
// (clock_gettime's CLOCK_PROCESS_CPUTIME_ID and CLOCK_THREAD_CPUTIME_ID fail with EINVAL).
// Under node the process's processor time serves: node 20 tells no thread's own, and its
// helper threads (the compiler's, the collector's) add a few milliseconds, far inside the
// check's margin. A browser has none: there the steady clock stands in for it, so that
// the check sees no more processor time than clock time and never fires. A page's clock
// (performance.now) cannot be frozen or slowed by the user, which is what the check is
// there for.
bool os_cpu_nanoseconds(int64_t* out)
{
    const double microseconds = host_cpu_microseconds();
    if (microseconds < 0) return os_steady_nanoseconds(out);
    *out = static_cast<int64_t>(microseconds) * 1000LL;
    return true;
}

const char* os_clock_error()
{
    return clock_errno != 0 ? std::strerror(clock_errno) : "unknown error";
}
