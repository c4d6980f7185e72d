// The time-of-day clock: local seconds since midnight, with hundredths.
#pragma once

#include "platform/platform.h"

constexpr int SECONDS_PER_HOUR = 3600;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int HUNDREDTHS_PER_SECOND = 100;
constexpr int SECONDS_PER_DAY = 24 * SECONDS_PER_HOUR;

// Reads the time of day once and stores it through out as seconds since local midnight,
// 0 up to just under 86400. It wraps to 0 at midnight. Keeps no state.
void clock_seconds(double* out);

// One reading as seconds: ((hours*3600 + minutes*60) + seconds) + hundredths/100, every
// operation in extended precision in that order, rounded to double at the end.
double clock_seconds_of(const TimeOfDay* reading);
