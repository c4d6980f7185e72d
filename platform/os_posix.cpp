// POSIX services: the state of standard output and the raw clocks.
#include <cerrno>
#include <ctime>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/internal/os_clock.h"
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

int64_t os_local_day_nanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    const int64_t seconds = (local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec;
    return (seconds * 1000000000LL + now.tv_nsec) % NANOSECONDS_PER_DAY;
}

int64_t os_steady_nanoseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
