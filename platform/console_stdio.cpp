// Console output through C stdio, whose text mode writes the platform's line ends.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {
int console_errno;
}  // namespace

bool platform_console_write(const char* text, size_t length)
{
    errno = 0;
    if (std::fwrite(text, 1, length, stdout) == length && !std::ferror(stdout)) return true;
    console_errno = errno;
    return false;
}

bool platform_console_flush()
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    console_errno = errno;
    return false;
}

const char* platform_console_error()
{
    return console_errno != 0 ? std::strerror(console_errno) : "write error";
}

void platform_error_write(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}
