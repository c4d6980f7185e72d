// The state of standard output and standard error, from the C runtime's handles and the
// Windows console.
#include <windows.h>

#include <cstdio>
#include <io.h>

#include "../internal/os_console.h"
#include "platform/platform.h"

bool platform_console_open()
{
    return _get_osfhandle(_fileno(stdout)) != -1;
}

bool platform_stdout_is_char_device()
{
    // True for any character device, the NUL device included, as on DOS.
    return _isatty(_fileno(stdout)) != 0;
}

bool os_stderr_shares_stdout()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode;
    if (GetConsoleMode(out, &mode) && GetConsoleMode(err, &mode)) return true;  // the one console
    BY_HANDLE_FILE_INFORMATION a, b;
    return GetFileInformationByHandle(out, &a) && GetFileInformationByHandle(err, &b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}
