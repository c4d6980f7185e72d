// The time of day as the core sees it: the local time read once at start, advanced by
// the steady clock.
//
// The speed loop times itself with differences of time-of-day readings. Re-reading the
// wall clock every time would let an NTP correction, a DST change or an administrator's
// "date" shorten, stretch or skew the measurement by an hour. Reading it once and
// advancing it by a clock that cannot jump keeps every difference real time, while the
// readings still look like (and wrap like) the local time of day.
//
// The loop ends only when the clock has advanced 5 seconds, so a clock that fails or
// stands still would keep it going for ever. Both end the run here, in the port layer,
// as a floating-point fault does: a reading is taken at start-up and after every pair,
// and the same stop at any of them keeps the clock's callers and their arithmetic as
// they are. A failed read says which clock and why; a clock that stands still is told
// by the processor time (see check_clock_advances).
#include "internal/fault_report.h"
#include "internal/os_clock.h"
#include "platform/platform.h"

namespace {
int64_t anchor_day_ns;
int64_t anchor_steady_ns;
int64_t anchor_cpu_ns;
int64_t last_steady_ns;  // the latest steady reading: the next must not be below it
bool anchored;
unsigned readings;  // time-of-day readings since the anchor

constexpr int64_t NS_PER_HUNDREDTH = NANOSECONDS_PER_SECOND / 100;

// The processor time is read once every so many readings (one reading a pair): about
// every 10 ms on a current machine, and a system call of well under a microsecond.
constexpr unsigned CPU_CHECK_PERIOD = 256;

// How much more processor time than clock time shows a broken clock. A thread cannot
// use more processor time than real time passes, so on a sound clock the difference
// never grows past a little accounting noise (Windows counts processor time in 15.6 ms
// ticks). Two seconds is far above that noise and still stops a frozen clock after that
// much work, well before a sound run's 5 s would have ended; a clock at half speed is
// caught after twice that.
constexpr int STALL_MARGIN_SECONDS = 2;
constexpr int64_t STALL_MARGIN_NS = STALL_MARGIN_SECONDS * NANOSECONDS_PER_SECOND;
// The margin as the report names it: one digit.
static_assert(STALL_MARGIN_SECONDS >= 1 && STALL_MARGIN_SECONDS <= 9, "the report writes the margin as one digit");
constexpr char STALL_MARGIN_TEXT[] = {static_cast<char>('0' + STALL_MARGIN_SECONDS), '\0'};

int64_t read_clock(bool (*read)(int64_t*), const char* name)
{
    int64_t reading = 0;
    if (!read(&reading)) {
        platform_end_run(RUN_STATUS_CLOCK_FAILED, "cannot read the ", name, ": ",
                         os_clock_error(), "; the run is stopped.\n");
    }
    return reading;
}

int64_t read_steady_clock()
{
    const int64_t reading = read_clock(os_steady_nanoseconds, "steady clock");
    if (anchored && reading < last_steady_ns) {
        platform_end_run(RUN_STATUS_CLOCK_FAILED,
                         "cannot read the steady clock: it went back; the run is stopped.\n");
    }
    last_steady_ns = reading;
    return reading;
}

// A clock that stands still (a frozen fake time, a broken virtual clock) or runs slow
// falls behind the processor time this run's one thread uses.
void check_clock_advances(int64_t advanced_ns)
{
    const int64_t used_ns = read_clock(os_cpu_nanoseconds, "processor time clock") - anchor_cpu_ns;
    if (used_ns - advanced_ns >= STALL_MARGIN_NS) {
        platform_end_run(RUN_STATUS_CLOCK_STALLED, "the clock stands still or runs slow: the run used ",
                         STALL_MARGIN_TEXT, " s more processor time than the clock counted; the run is stopped.\n");
    }
}

// a mod m in 0..m-1, for a of either sign.
int64_t modulo(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}
}  // namespace

void platform_clock_start()
{
    anchored = false;
    anchor_day_ns = modulo(read_clock(os_local_day_nanoseconds, "local time of day"), NANOSECONDS_PER_DAY);
    anchor_steady_ns = read_steady_clock();
    anchor_cpu_ns = read_clock(os_cpu_nanoseconds, "processor time clock");
    readings = 0;
    anchored = true;
}

void platform_time_of_day(TimeOfDay* out)
{
    if (!anchored) platform_clock_start();
    const int64_t advanced = read_steady_clock() - anchor_steady_ns;  // never negative
    if (++readings % CPU_CHECK_PERIOD == 0) check_clock_advances(advanced);
    const int64_t day_ns = modulo(anchor_day_ns + advanced, NANOSECONDS_PER_DAY);
    const int64_t whole_seconds = day_ns / NANOSECONDS_PER_SECOND;
    out->hours = static_cast<uint8_t>(whole_seconds / 3600);
    out->minutes = static_cast<uint8_t>(whole_seconds / 60 % 60);
    out->seconds = static_cast<uint8_t>(whole_seconds % 60);
    out->hundredths = static_cast<uint8_t>(day_ns % NANOSECONDS_PER_SECOND / NS_PER_HUNDREDTH);
}
