// Console output through C stdio, whose text mode writes the platform's line ends.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "internal/os_console.h"
#include "platform/platform.h"

namespace {
int console_errno;
// Standard output's last line has no line end yet ("Testing ... accuracy ..." waits for
// its verdict).
bool stdout_line_open;
}  // namespace

bool platform_console_write(const char* text, size_t length)
{
    errno = 0;
    if (length > 0) stdout_line_open = text[length - 1] != '\n';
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
    // A report that would go on the end of an announcement (a fault during the accuracy
    // check, on a terminal or with both outputs in one file) starts a line of its own.
    // The line end goes to standard error: standard output's bytes stay as they are.
    if (stdout_line_open && os_stderr_shares_stdout()) std::fputs("\n", stderr);
    stdout_line_open = false;
    std::fputs(text, stderr);
    std::fflush(stderr);
}
