// Standard output and standard error through DOS handles 1 and 2 (AH=40h), so that
// redirection works, with CR LF line ends. Standard output is buffered; the driver
// flushes each message when it goes to a character device.
#include <cstddef>

#include "dos.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t STANDARD_OUTPUT = 1;
constexpr uint16_t STANDARD_ERROR = 2;

// Text is written out whenever the buffer fills, mid-message too: the banner, 551 bytes
// with its CR LF line ends, goes out in two writes, every other message in one (or two
// where it straddles a full buffer). The order of the bytes is all that counts, on a
// console and in a file alike.
constexpr size_t BUFFER_BYTES = 512;
char buffer[BUFFER_BYTES];
size_t buffered;
const char* last_error = "write error";
// Standard output's last line has no line end yet ("Testing ... accuracy ..." waits for
// its verdict).
bool stdout_line_open;

// Writes length bytes to handle as they are. False when DOS refuses or writes fewer
// (a full disk).
bool write_handle(uint16_t handle, const char* bytes, size_t length)
{
    if (length == 0) return true;
    DosRegisters r = dos_registers(0x40);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(length);
    r.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(bytes));
    dos_int21(&r);
    if (dos_failed(r)) {
        last_error = r.ax == 5 ? "access denied" : r.ax == 6 ? "invalid handle" : "write error";
        return false;
    }
    if (r.ax != length) {
        last_error = "disk full";
        return false;
    }
    return true;
}

// IOCTL AX=4400h: the handle's device information word in DX, bit 7 set for a device.
bool device_information(uint16_t handle, uint16_t* information)
{
    DosRegisters r = dos_registers(0x44);
    r.ax = 0x4400;
    r.bx = handle;
    dos_int21(&r);
    *information = r.dx;
    return !dos_failed(r);
}

}  // namespace

bool platform_console_open()
{
    uint16_t information;
    return device_information(STANDARD_OUTPUT, &information);
}

bool platform_stdout_is_char_device()
{
    uint16_t information;
    return device_information(STANDARD_OUTPUT, &information) && (information & 0x80u) != 0;
}

bool platform_console_write(const char* text, size_t length)
{
    if (length > 0) stdout_line_open = text[length - 1] != '\n';
    for (size_t i = 0; i < length; ++i) {
        if (buffered + 2 > BUFFER_BYTES && !platform_console_flush()) return false;
        if (text[i] == '\n') buffer[buffered++] = '\r';
        buffer[buffered++] = text[i];
    }
    return true;
}

bool platform_console_flush()
{
    const size_t length = buffered;
    buffered = 0;
    return write_handle(STANDARD_OUTPUT, buffer, length);
}

const char* platform_console_error()
{
    return last_error;
}

namespace {

// Both handles are the console (IOCTL bit 7 a device, bit 1 the console's output): what
// one writes lands on the other's line. DOS's shell cannot send standard error elsewhere.
bool stderr_shares_stdout()
{
    constexpr uint16_t CONSOLE_OUTPUT = 0x82;
    uint16_t out, err;
    return device_information(STANDARD_OUTPUT, &out) && device_information(STANDARD_ERROR, &err) &&
           (out & CONSOLE_OUTPUT) == CONSOLE_OUTPUT && (err & CONSOLE_OUTPUT) == CONSOLE_OUTPUT;
}

}  // namespace

void platform_error_write(const char* text)
{
    // A report that would go on the end of an announcement starts a line of its own; the
    // line end goes to standard error, and standard output's bytes stay as they are.
    if (stdout_line_open && stderr_shares_stdout()) write_handle(STANDARD_ERROR, "\r\n", 2);
    stdout_line_open = false;
    // Unbuffered: each line, then its CR LF, as it comes.
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p != '\n' && *p != '\0') continue;
        write_handle(STANDARD_ERROR, start, static_cast<size_t>(p - start));
        if (*p == '\0') return;
        write_handle(STANDARD_ERROR, "\r\n", 2);
        start = p + 1;
    }
}
