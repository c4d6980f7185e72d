// The raw clocks beneath the time of day; private to the port layer (and its test fake).
#pragma once

#include <cstdint>

constexpr int64_t NANOSECONDS_PER_SECOND = 1000000000LL;
constexpr int64_t NANOSECONDS_PER_DAY = 86400LL * NANOSECONDS_PER_SECOND;

// Each raw clock stores its reading through out and returns true, or returns false when
// the clock could not be read; os_clock_error then says why.

// The local wall-clock time of day, in nanoseconds since local midnight.
bool os_local_day_nanoseconds(int64_t* out);

// A steady clock in nanoseconds from an arbitrary origin: it never steps back or jumps.
bool os_steady_nanoseconds(int64_t* out);

// The processor time this process has used, in nanoseconds from an arbitrary origin.
bool os_cpu_nanoseconds(int64_t* out);

// Why the last raw clock read failed, as readable text.
const char* os_clock_error();
