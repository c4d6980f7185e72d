// The time-of-day clock: one platform reading turned into seconds of the day.
#include "measure/clock.h"

#include "extended/extended.h"

double clock_seconds_of(const TimeOfDay* reading)
{
    // Each field and constant enters exactly; no integer arithmetic, so nothing overflows.
    const Extended hours = ext_from_int<Extended>(reading->hours);
    const Extended minutes = ext_from_int<Extended>(reading->minutes);
    const Extended seconds = ext_from_int<Extended>(reading->seconds);
    const Extended hundredths = ext_from_int<Extended>(reading->hundredths);
    const Extended sum = ((hours * ext_from_int<Extended>(SECONDS_PER_HOUR) +
                           minutes * ext_from_int<Extended>(SECONDS_PER_MINUTE)) +
                          seconds) +
                         hundredths / ext_from_int<Extended>(HUNDREDTHS_PER_SECOND);
    return ext_to_double(sum);
}

void clock_seconds(double* out)
{
    TimeOfDay reading;
    platform_time_of_day(&reading);
    *out = clock_seconds_of(&reading);
}
