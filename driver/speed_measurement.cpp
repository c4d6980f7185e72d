// The speed measurement: the timed loop, the rate and the report.
#include "driver/speed_measurement.h"

#include "driver/messages.h"
#include "driver/output.h"
#include "driver/run_state.h"
#include "measure/clock.h"
#include "measure/signal_generator.h"
#include "platform/platform.h"

bool speed_measurement()
{
    if (!output_message(SPEED_ANNOUNCEMENT)) return false;

    points = SPEED_POINTS;
    iterations = 0;
    fill_test_signal(samples, points);  // once, outside the timed region

    clock_seconds(&start_time);
    long double difference;
    do {
        iterations = iterations + 1;
        last_result = driver_transform(samples, points, FFT_FORWARD);
        platform_fp_checkpoint();
        last_result = driver_transform(samples, points, FFT_INVERSE);
        platform_fp_checkpoint();
        platform_stop_point();  // a termination signal noted during the pair acts here
        clock_seconds(&now);
        difference = static_cast<long double>(now) - start_time;
        // The time of day wraps to 0 at midnight: a negative difference crossed it.
        if (difference < 0) difference += SECONDS_PER_DAY;
        elapsed = static_cast<double>(difference);
    } while (difference < MINIMUM_SECONDS);  // the unrounded difference decides

    speed = static_cast<float>(static_cast<long double>(iterations) / elapsed * PAIR_WORK_MILLIONS);
    const int64_t transforms = 2 * iterations;
    time_per_fft = static_cast<double>(static_cast<long double>(elapsed) / transforms);

    char text[MESSAGE_CAPACITY];
    format_speed_result(text, sizeof text, speed, time_per_fft);
    return output_message(text);
}
