// Formatting of the two messages that carry numbers.
#include "driver/messages.h"

#include <cstdio>

#include "driver/format_exponent.h"

size_t format_accuracy_error(char* out, size_t size, double error_sum, int16_t last_result)
{
    char figure[32];
    format_exponent(figure, sizeof figure, error_sum, 10, 2);
    const int length = std::snprintf(
        out, size, "\nAccuracy error=%s is abnormal, indicates possible malfunction, rc=%d\n",
        figure, static_cast<int>(last_result));
    return written_length(length, size);
}

size_t format_speed_result(char* out, size_t size, float speed, double time_per_fft)
{
    const int length = std::snprintf(
        out, size, "SPEED:%8.3f DRAVOLINS.  Time for 1024 point complex FFT:%6.3f seconds.\n",
        static_cast<double>(speed), time_per_fft);
    return written_length(length, size);
}
