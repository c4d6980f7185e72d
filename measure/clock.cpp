// The time-of-day clock: one platform reading turned into seconds of the day.
#include "measure/clock.h"

double clock_seconds_of(const TimeOfDay* reading)
{
    // Each field and constant enters exactly; no integer arithmetic, so nothing overflows.
    const long double hours = reading->hours;
    const long double minutes = reading->minutes;
    const long double seconds = reading->seconds;
    const long double hundredths = reading->hundredths;
    const long double sum = ((hours * static_cast<long double>(SECONDS_PER_HOUR) +
                              minutes * static_cast<long double>(SECONDS_PER_MINUTE)) +
                             seconds) +
                            hundredths / static_cast<long double>(HUNDREDTHS_PER_SECOND);
    return static_cast<double>(sum);
}

void clock_seconds(double* out)
{
    TimeOfDay reading;
    platform_time_of_day(&reading);
    *out = clock_seconds_of(&reading);
}
