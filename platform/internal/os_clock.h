// The raw clocks beneath the time of day; private to the port layer (and its test fake).
#pragma once

#include <cstdint>

constexpr int64_t NANOSECONDS_PER_DAY = 86400LL * 1000000000LL;

// The local wall-clock time of day, in nanoseconds since local midnight.
int64_t os_local_day_nanoseconds();

// A steady clock in nanoseconds from an arbitrary origin: it never steps back or jumps.
int64_t os_steady_nanoseconds();
