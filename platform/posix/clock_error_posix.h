// The failure record the POSIX clocks share; private to the port layer.
#pragma once

// Notes errno as the reason for os_clock_error and returns false, for a clock read that
// failed to return.
bool posix_clock_failed();
