// The conversion beneath the POSIX wall clock; private to the port layer (and its test).
#pragma once

#include <cstdint>

// An instant as seconds since the epoch and the nanoseconds past them, 0..999999999, as
// nanoseconds since local midnight in the process's time zone. Returns false, with the
// reason for os_clock_error, when the C library cannot convert it.
bool posix_local_day_nanoseconds(int64_t seconds_since_epoch, int64_t nanoseconds, int64_t* out);
