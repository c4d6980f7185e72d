// The raw clocks beneath the time of day; private to the port layer (and its test fake).
#pragma once

#include <cstdint>

constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000LL;
constexpr int64_t NANOSECONDS_PER_DAY = 86400LL * NANOSECONDS_PER_SECOND;

// Each raw clock stores its reading through out and returns true, or returns false when
// the clock could not be read; os_clock_error then says why.

// The local wall-clock time of day, in nanoseconds since local midnight.
bool os_local_day_nanoseconds(int64_t* out);

// A steady clock in nanoseconds from an arbitrary origin: it should never step back or
// jump (the time of day treats a reading below the one before as a failed clock).
bool os_steady_nanoseconds(int64_t* out);

// The processor time the calling thread has used, in nanoseconds from an arbitrary
// origin, from a count that a faked or broken wall clock does not move. The thread's own,
// not the process's: other threads in the process (a library's, a sanitizer's) do not
// count.
bool os_cpu_nanoseconds(int64_t* out);

// Why the last raw clock read failed, as readable text.
const char* os_clock_error();
