// The run's fixed sequence and its two failures of its own: no buffer, no output.
#include "driver/run.h"

#include <cstddef>
#include <cstdint>

#include "driver/accuracy_check.h"
#include "driver/messages.h"
#include "driver/output.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"
#include "format/format.h"
#include "platform/platform.h"
#include "start/program_start.h"

namespace {

// The buffer's size: 2 floats a point.
constexpr size_t SAMPLE_BUFFER_BYTES = 2 * SAMPLE_BUFFER_POINTS * sizeof(float);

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
        char message[80];
        FormatText text = format_start(message, sizeof message);
        format_append(&text, "dravolin: cannot obtain the ");
        format_append_unsigned(&text, static_cast<uint32_t>(SAMPLE_BUFFER_BYTES), 0);
        format_append(&text, "-byte sample buffer: out of memory\n");
        platform_error_write(message);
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
    program_start("dravolin");
    platform_stop_requests_open();
    const int status = run_program();
    platform_stop_requests_close();
    return status;
}
