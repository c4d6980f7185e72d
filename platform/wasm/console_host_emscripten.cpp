// Console output under WebAssembly, handed to the JavaScript host as it is flushed.
//
// Emscripten's stdio gives its host whole lines only, each through a print function that
// adds a line end of its own: a message without one (the accuracy announcement) waits for
// the next, and one still waiting when a fault ends the run is lost. Here the program's
// text goes out as it is, byte for byte, at every flush:
// - under node, written to the file descriptor itself (synchronously, so nothing is left
//   behind when a fault ends the process at once);
// - in a web page's worker, to Module.writeText(fd, text), which the page provides.
#include <cstring>

#include <emscripten.h>

#include "../internal/os_console.h"
#include "platform/platform.h"

namespace {

// Standard output's buffer: a run's whole text (about 600 bytes) fits many times over.
constexpr size_t BUFFER_BYTES = 4096;
char pending[BUFFER_BYTES];
size_t pending_length;

char write_error[128];

// Standard output's last line has no line end yet ("Testing ... accuracy ..." waits for
// its verdict).
bool stdout_line_open;

// clang-format off
// Writes length bytes at text to the host's descriptor fd (1 or 2). Returns 0, or -1 with
// the reason in reason (at most reason_bytes, with its terminating zero).
EM_JS(int, host_write, (int fd, const char* text, size_t length, char* reason, size_t reason_bytes), {
    try {
        if (typeof Module["writeText"] == "function") {
            Module["writeText"](fd, UTF8ToString(text, length));
        } else if (typeof process == "object" && typeof require == "function") {
            const fs = require("fs");
            const bytes = HEAPU8.subarray(text, text + length);
            for (let done = 0; done < length;) done += fs.writeSync(fd, bytes, done, length - done);
        } else {
            (fd == 2 ? err : out)(UTF8ToString(text, length));
        }
        return 0;
    } catch (e) {
        // node says "EPIPE: broken pipe, write": the C library's words are "Broken pipe".
        let said = String(e && e.message || e);
        const parts = /^[A-Z0-9]+: (.+), [a-z]+$/.exec(said);
        if (parts) said = parts[1].charAt(0).toUpperCase() + parts[1].slice(1);
        stringToUTF8(said, reason, reason_bytes);
        return -1;
    }
});

// True when the host's standard output is a character device: a terminal or a null
// device under node, and a page's pane, which shows each message as it is printed.
EM_JS(int, host_stdout_is_char_device, (), {
    if (typeof Module["writeText"] == "function") return 1;
    if (typeof process == "object" && typeof require == "function") {
        try {
            return require("fs").fstatSync(1).isCharacterDevice() ? 1 : 0;
        } catch (e) {
            return 0;
        }
    }
    return 1;
});
// True when standard error lands where standard output does: in a page's pane always, and
// under node when both descriptors are the same file, pipe or terminal.
EM_JS(int, host_stderr_shares_stdout, (), {
    if (typeof Module["writeText"] == "function") return 1;
    if (typeof process == "object" && typeof require == "function") {
        try {
            const fs = require("fs");
            const out = fs.fstatSync(1);
            const err = fs.fstatSync(2);
            return out.dev == err.dev && out.ino == err.ino ? 1 : 0;
        } catch (e) {
            return 0;
        }
    }
    return 1;
});
// clang-format on

}  // namespace

bool os_stderr_shares_stdout()
{
    return host_stderr_shares_stdout() != 0;
}

bool platform_console_open()
{
    return true;
}

bool platform_stdout_is_char_device()
{
    return host_stdout_is_char_device() != 0;
}

bool platform_console_write(const char* text, size_t length)
{
    if (length > 0) stdout_line_open = text[length - 1] != '\n';
    while (length > 0) {
        if (pending_length == BUFFER_BYTES && !platform_console_flush()) return false;
        size_t part = BUFFER_BYTES - pending_length;
        if (part > length) part = length;
        std::memcpy(pending + pending_length, text, part);
        pending_length += part;
        text += part;
        length -= part;
    }
    return true;
}

bool platform_console_flush()
{
    if (pending_length == 0) return true;
    const int written = host_write(1, pending, pending_length, write_error, sizeof write_error);
    pending_length = 0;
    return written == 0;
}

const char* platform_console_error()
{
    return write_error[0] != 0 ? write_error : "write error";
}

void platform_error_write(const char* text)
{
    char ignored[1];
    // A report that would go on the end of an announcement starts a line of its own; the
    // line end goes to standard error, so standard output's bytes stay as they are.
    if (stdout_line_open && os_stderr_shares_stdout()) host_write(2, "\n", 1, ignored, sizeof ignored);
    stdout_line_open = false;
    host_write(2, text, std::strlen(text), ignored, sizeof ignored);
}
