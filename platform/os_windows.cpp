// Windows services: the state of standard output and the raw clocks.
#include <windows.h>

#include <cstdio>
#include <io.h>

#include "platform/internal/os_clock.h"
#include "platform/platform.h"

bool platform_console_open()
{
    return _get_osfhandle(_fileno(stdout)) != -1;
}

bool platform_stdout_is_char_device()
{
    // True for any character device, the NUL device included, as on DOS.
    return _isatty(_fileno(stdout)) != 0;
}

int64_t os_local_day_nanoseconds()
{
    SYSTEMTIME local;
    GetLocalTime(&local);
    const int64_t seconds = (local.wHour * 60LL + local.wMinute) * 60LL + local.wSecond;
    return (seconds * 1000000000LL + local.wMilliseconds * 1000000LL) % NANOSECONDS_PER_DAY;
}

int64_t os_steady_nanoseconds()
{
    static LARGE_INTEGER frequency;  // fixed at boot; read once
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t ticks = now.QuadPart;
    const int64_t per_second = frequency.QuadPart;
    return ticks / per_second * 1000000000LL + ticks % per_second * 1000000000LL / per_second;
}
