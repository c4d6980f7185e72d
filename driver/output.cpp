// Message output and its flushing policy.
#include "driver/output.h"

#include <cstring>

#include "platform/platform.h"

namespace {
bool flush_each_message;
}  // namespace

bool output_open()
{
    if (!platform_console_open()) return false;
    flush_each_message = platform_stdout_is_char_device();
    return true;
}

bool output_message(const char* text)
{
    if (!platform_console_write(text, std::strlen(text))) return false;
    return !flush_each_message || platform_console_flush();
}

bool output_close()
{
    return platform_console_flush();
}
