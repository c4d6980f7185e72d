// The Windows clocks: the local time of day, the performance counter, the thread's
// processor time, and why a clock read failed.
#include <windows.h>

#include <cstdint>

#include "../internal/os_clock.h"
#include "format/format.h"

namespace {
DWORD clock_error_code;

bool clock_failed()
{
    clock_error_code = GetLastError();
    return false;
}

int64_t nanoseconds_of_ticks(int64_t ticks, int64_t per_second)
{
    return ticks / per_second * NANOSECONDS_PER_SECOND + ticks % per_second * NANOSECONDS_PER_SECOND / per_second;
}
}  // namespace

// GetLocalTime cannot fail.
bool os_local_day_nanoseconds(int64_t* out)
{
    SYSTEMTIME local;
    GetLocalTime(&local);
    const int64_t seconds = (local.wHour * 60LL + local.wMinute) * 60LL + local.wSecond;
    *out = (seconds * NANOSECONDS_PER_SECOND + local.wMilliseconds * 1000000LL) % NANOSECONDS_PER_DAY;
    return true;
}

bool os_steady_nanoseconds(int64_t* out)
{
    static LARGE_INTEGER frequency;  // fixed at boot; read once
    if (frequency.QuadPart == 0 && (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)) {
        frequency.QuadPart = 0;
        return clock_failed();
    }
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now)) return clock_failed();
    *out = nanoseconds_of_ticks(now.QuadPart, frequency.QuadPart);
    return true;
}

// The calling thread's kernel and user time together, in 100 ns units.
bool os_cpu_nanoseconds(int64_t* out)
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return clock_failed();
    const auto units = [](const FILETIME& t) {
        return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    *out = (units(kernel) + units(user)) * 100;
    return true;
}

const char* os_clock_error()
{
    static char text[256];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        clock_error_code, 0, text, sizeof text, nullptr);
    if (length == 0) {
        FormatText message = format_start(text, sizeof text);
        format_append(&message, "error ");
        format_append_unsigned(&message, clock_error_code, 0);
        return text;
    }
    for (DWORD end = length; end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == '.'); --end) {
        text[end - 1] = '\0';  // the message's own line end and full stop
    }
    return text;
}
