// Formatting of the two messages that carry numbers.
#include "driver/messages.h"

#include "format/format.h"

size_t format_accuracy_error(char* out, size_t size, double error_sum, int16_t last_result)
{
    FormatText text = format_start(out, size);
    format_append(&text, "\nAccuracy error=");
    format_append_exponent(&text, error_sum, 10, 2);
    format_append(&text, " is abnormal, indicates possible malfunction, rc=");
    format_append_int(&text, last_result, 0);
    format_append(&text, "\n");
    return text.length;
}

size_t format_speed_result(char* out, size_t size, float speed, double time_per_fft)
{
    FormatText text = format_start(out, size);
    format_append(&text, "SPEED:");
    format_append_fixed_float(&text, speed, 8, 3);  // printf's double of it: the same value
    format_append(&text, " DRAVOLINS.  Time for 1024 point complex FFT:");
    format_append_fixed(&text, time_per_fft, 6, 3);
    format_append(&text, " seconds.\n");
    return text.length;
}
