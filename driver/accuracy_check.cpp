// The accuracy check: fill, forward and inverse, compare, verdict.
#include "driver/accuracy_check.h"

#include "driver/finite_check.h"
#include "driver/messages.h"
#include "driver/output.h"
#include "driver/run_state.h"
#include "extended/extended.h"
#include "measure/signal_generator.h"
#include "platform/platform.h"

bool accuracy_check()
{
    if (!output_message(ACCURACY_ANNOUNCEMENT)) return false;

    points = ACCURACY_POINTS;
    fill_test_signal(samples, points);

    // The forward result is overwritten unseen; only the last one is ever shown.
    last_result = driver_transform(samples, points, FFT_FORWARD);
    platform_fp_checkpoint();
    last_result = driver_transform(samples, points, FFT_INVERSE);
    platform_fp_checkpoint();

    // The program keeps no copy of the input: the generator gives the same floats again.
    test_random_seed(TEST_SEED);
    error_sum = 0.0;
    for (component_index = 0; component_index < 2 * points; ++component_index) {
        const float expected = test_signal_value(test_random_next());
        const Extended difference = ext_from_float<Extended>(expected) -
                                    ext_from_float<Extended>(sample_component(samples, component_index));
        const double magnitude = ext_to_double(ext_abs(difference));
        error_sum = ext_to_double(ext_from_double<Extended>(error_sum) + ext_from_double<Extended>(magnitude));
    }
    platform_fp_checkpoint();
    finite_check_after_accuracy();

    return accuracy_verdict();
}

bool accuracy_verdict()
{
    if (ACCURACY_LIMIT > error_sum) return output_message(RESULTS_NORMAL);
    char text[MESSAGE_CAPACITY];
    format_accuracy_error(text, sizeof text, error_sum, last_result);
    return output_message(text);
}
