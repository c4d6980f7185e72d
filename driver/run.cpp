// The run's fixed sequence and its two failures of its own: no buffer, no output.
#include "driver/run.h"

#include <cstddef>

#include "driver/accuracy_check.h"
#include "driver/fp_setup.h"
#include "driver/messages.h"
#include "driver/output.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"
#include "platform/platform.h"

namespace {

// The buffer's size: 2 floats a point.
constexpr size_t SAMPLE_BUFFER_BYTES = 2 * SAMPLE_BUFFER_POINTS * sizeof(float);

// The decimal digits of a constant, formed at compile time, for a message that names it.
struct DecimalText {
    char text[21];
};

constexpr DecimalText decimal_text(unsigned long long value)
{
    DecimalText reversed{}, out{};
    int length = 0;
    do {
        reversed.text[length++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < length; ++i) out.text[i] = reversed.text[length - 1 - i];
    return out;
}

constexpr DecimalText SAMPLE_BUFFER_BYTES_TEXT = decimal_text(SAMPLE_BUFFER_BYTES);

int output_failed()
{
    platform_error_write("dravolin: cannot write standard output: ");
    platform_error_write(platform_console_error());
    platform_error_write("\n");
    return RUN_STATUS_OUTPUT_FAILED;
}

// The two phases, with a stop point between them: a stop requested during the check
// ends the run before the speed test announces itself.
bool run_phases()
{
    if (!accuracy_check()) return false;
    platform_stop_point();
    return speed_measurement();
}

int run_program()
{
    platform_clock_start();
    if (!output_open()) {
        platform_error_write("dravolin: standard output is not open\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    if (!output_message(BANNER)) return output_failed();

    points = SAMPLE_BUFFER_POINTS;
    samples = static_cast<ComplexSample*>(platform_alloc_zeroed(2 * points, sizeof(float)));
    if (samples == nullptr) {
        platform_console_flush();  // the banner first, then the reason
        platform_error_write("dravolin: cannot obtain the ");
        platform_error_write(SAMPLE_BUFFER_BYTES_TEXT.text);
        platform_error_write("-byte sample buffer: out of memory\n");
        return RUN_STATUS_NO_BUFFER;
    }

    const bool written = run_phases();
    platform_release(samples);
    samples = nullptr;

    if (!written || !output_close()) return output_failed();
    return RUN_STATUS_DONE;
}

}  // namespace

int dravolin_run()
{
    run_fp_setup();
    platform_stop_requests_open();
    const int status = run_program();
    platform_stop_requests_close();
    return status;
}
