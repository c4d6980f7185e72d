// The speed measurement: the timed loop, the rate and the report.
#include "driver/speed_measurement.h"

#include "driver/finite_check.h"
#include "driver/messages.h"
#include "driver/output.h"
#include "driver/run_state.h"
#include "extended/extended.h"
#include "measure/clock.h"
#include "measure/signal_generator.h"
#include "platform/platform.h"

bool speed_measurement()
{
    if (!output_message(SPEED_ANNOUNCEMENT)) return false;

    points = SPEED_POINTS;
    iterations = 0;
    fill_test_signal(samples, points);  // once, outside the timed region

    const Extended minimum = ext_from_double<Extended>(MINIMUM_SECONDS);
    const Extended zero = ext_from_int<Extended>(0);
    clock_seconds(&start_time);
    Extended difference;
    do {
        iterations = iterations + 1;
        // A stop requested during a transform acts right after it: on a slow machine a
        // pair can take most of a minute.
        last_result = driver_transform(samples, points, FFT_FORWARD);
        platform_fp_checkpoint();
        platform_stop_point();
        last_result = driver_transform(samples, points, FFT_INVERSE);
        platform_fp_checkpoint();
        platform_stop_point();
        clock_seconds(&now);
        difference = ext_from_double<Extended>(now) - ext_from_double<Extended>(start_time);
        // The time of day wraps to 0 at midnight: a negative difference crossed it.
        if (difference < zero) difference = difference + ext_from_int<Extended>(SECONDS_PER_DAY);
        elapsed = ext_to_double(difference);
    } while (difference < minimum);  // the unrounded difference decides

    speed = ext_to_float(ext_from_int<Extended>(iterations) / ext_from_double<Extended>(elapsed) *
                         ext_from_double<Extended>(PAIR_WORK_MILLIONS));
    const int64_t transforms = 2 * iterations;
    time_per_fft = ext_to_double(ext_from_double<Extended>(elapsed) / ext_from_int<Extended>(transforms));
    platform_fp_checkpoint();
    finite_check_after_speed();

    char text[MESSAGE_CAPACITY];
    format_speed_result(text, sizeof text, speed, time_per_fft);
    return output_message(text);
}
