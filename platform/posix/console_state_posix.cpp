// The state of standard output and standard error, from POSIX's fstat.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "../internal/os_console.h"
#include "platform/platform.h"

bool platform_console_open()
{
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 || errno != EBADF;
}

bool platform_stdout_is_char_device()
{
    // A character device, not only a terminal: a null device counts too, as a
    // console device does on the systems this program first ran on.
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 && S_ISCHR(info.st_mode);
}

bool os_stderr_shares_stdout()
{
    struct stat out, err;
    return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
           out.st_ino == err.st_ino;
}
