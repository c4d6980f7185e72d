// The scripted outside world behind tests/support/fake_os.h.
#include "tests/support/fake_os.h"

#include <cstdio>
#include <cstdlib>

#include "platform/internal/os_clock.h"
#include "platform/platform.h"

FakeOs fake_os;

void fake_os_reset()
{
    fake_os = FakeOs{};
    fake_os.open = true;
    fake_os.char_device = false;
    fake_os.fail_write_at = -1;
    fake_os.fail_flush_at = -1;
    fake_os.wall_day_ns = fake_day_ns(10, 0, 0, 0);
    fake_os.steady_ns = 1000000000000LL;
    fake_os.steady_step_ns = 50000000LL;
    fake_os.steady_jump_at = -1;
    fake_os.fail_wall_at = -1;
    fake_os.fail_steady_at = -1;
    fake_os.fail_cpu_at = -1;
}

int64_t fake_day_ns(int hours, int minutes, int seconds, int hundredths)
{
    return ((hours * 60LL + minutes) * 60LL + seconds) * NANOSECONDS_PER_SECOND + hundredths * 10000000LL;
}

bool platform_console_open()
{
    return fake_os.open;
}

bool platform_stdout_is_char_device()
{
    return fake_os.char_device;
}

bool platform_console_write(const char* text, size_t length)
{
    if (fake_os.writes++ == fake_os.fail_write_at) return false;
    fake_os.pending.append(text, length);
    return true;
}

bool platform_console_flush()
{
    if (fake_os.flushes++ == fake_os.fail_flush_at) return false;
    if (!fake_os.pending.empty()) {
        fake_os.deliveries.push_back(fake_os.pending);
        fake_os.delivered += fake_os.pending;
        fake_os.pending.clear();
    }
    return true;
}

const char* platform_console_error()
{
    return "scripted failure";
}

void platform_error_write(const char* text)
{
    fake_os.errors += text;
    if (fake_os.echo_errors) std::fputs(text, stderr);
}

void* platform_alloc_zeroed(size_t count, size_t size)
{
    if (fake_os.fail_allocation) return nullptr;
    ++fake_os.allocations;
    return std::calloc(count, size);
}

void platform_release(void* block)
{
    if (block != nullptr) ++fake_os.releases;
    std::free(block);
}

bool os_local_day_nanoseconds(int64_t* out)
{
    if (fake_os.wall_reads == fake_os.fail_wall_at) return false;
    const int64_t reading = fake_os.wall_day_ns + (fake_os.wall_reads > 0 ? fake_os.wall_jump_ns : 0);
    ++fake_os.wall_reads;
    *out = ((reading % NANOSECONDS_PER_DAY) + NANOSECONDS_PER_DAY) % NANOSECONDS_PER_DAY;
    return true;
}

bool os_steady_nanoseconds(int64_t* out)
{
    if (fake_os.steady_reads == fake_os.steady_jump_at) fake_os.steady_ns += fake_os.steady_jump_ns;
    if (fake_os.steady_reads++ == fake_os.fail_steady_at) return false;
    fake_os.delivered_at_steady_read.push_back(fake_os.delivered.size());
    *out = fake_os.steady_ns;
    fake_os.steady_ns += fake_os.steady_step_ns;
    fake_os.cpu_ns += fake_os.cpu_step_ns;
    return true;
}

bool os_cpu_nanoseconds(int64_t* out)
{
    if (fake_os.cpu_reads++ == fake_os.fail_cpu_at) return false;
    *out = fake_os.cpu_ns;
    return true;
}

const char* os_clock_error()
{
    return "scripted clock failure";
}
