// The port layer: the only services the portable core takes from the OS and the FPU.
// Every OS header, and every #if on the operating system, lives in this folder (the
// shared parts here, a folder per family of systems beside them). What a system means for
// the core's own code is decided once, as a feature named for what it is, in
// cmake/DravolinArithmetic.cmake and read from config/arithmetic.h: no thread-local
// storage (softx87/softx87_types.h), size before speed (softx87/internal/primitives.h),
// the tangent from FPTAN (extended/extended.h). The #ifs on the arithmetic live where it
// is computed, each reading config/arithmetic.h or the compiler: extended/extended.h
// (which type Extended is), the kernel (its SSE2 instance, picked with
// __builtin_cpu_supports, and an empty asm that keeps two loads apart),
// softx87/internal/primitives.h (x86-64's divq, the 128-bit product where it is one
// instruction, and the compilers' builtins: for speed only),
// softx87/internal/butterfly.h (the fused butterfly's x86-64 instructions written out:
// mulq, shld, the roundings through the carry; for speed only),
// softx87/internal/shortcuts.h (a host that evaluates floats wider) and check/ (the
// check's x87 side, where the build computes on the x87).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/exit_status.h"

// ---- Floating-point environment -------------------------------------------------

// The name the port layer's own messages begin with (a fault, a SIGFPE from outside):
// "dravolin", or what the program sets before platform_fp_setup ("dravolin-check").
extern const char* platform_program_name;

// Establishes the run's environment and fault report: round to nearest, a 64-bit
// significand for every intermediate, invalid / division by zero / overflow unmasked,
// denormal / underflow / inexact masked, stale flags cleared first. From then on an
// unmasked fault flushes standard output, names its kind on standard error and ends
// the process with RUN_STATUS_FP_FAULT.
void platform_fp_setup();

// A point at which any fault still pending from earlier arithmetic must surface. The
// x87 unit reports a fault only at its next waiting instruction, and where a trap is not
// delivered at all (aarch64 without trapping, an emulator, a binary translator) only the
// sticky flags show it: every checkpoint reads them too and reports what they name.
void platform_fp_checkpoint();

// Flag words numbered as the x87 status word numbers them, as MXCSR and the software x87
// do too: bit 0 invalid, bit 2 division by zero, bit 3 overflow.
constexpr unsigned X87_FLAG_INVALID = 0x01;
constexpr unsigned X87_FLAG_DIVISION_BY_ZERO = 0x04;
constexpr unsigned X87_FLAG_OVERFLOW = 0x08;
constexpr unsigned X87_FLAGS_UNMASKED = X87_FLAG_INVALID | X87_FLAG_DIVISION_BY_ZERO | X87_FLAG_OVERFLOW;

// Reports the fault that the raised flags (numbered as above) name and ends the run, as a
// trap would: flushes standard output, names the kind on standard error, ends the process
// with RUN_STATUS_FP_FAULT. For arithmetic that reports its own faults, such as the
// software x87, which calls it from inside the faulting operation, and for a fault that
// only its result shows (a NaN or an infinity where no flag was raised). Safe inside a
// trap.
[[noreturn]] void platform_fp_fault(unsigned x87_flags);

// ---- Stop requests ----------------------------------------------------------------

// Catches the requests to stop that can come at any moment: SIGINT, SIGTERM, SIGHUP,
// SIGXCPU and a SIGFPE that no arithmetic raised (sent by another process) on Linux;
// Ctrl+C, Ctrl+Break and the closing of the console on Windows; Ctrl+C and Ctrl+Break on
// DOS; under node, SIGINT, SIGTERM and SIGHUP, caught by the main thread of the program's
// worker; a web page has none (its Stop button ends the worker). A request is only noted;
// the run acts on it at its next stop point, after every transform. A signal ignored when
// the run began stays ignored.
void platform_stop_requests_open();

// Acts on a noted stop request, if there is one, and does not return then: flushes
// pending standard output and ends the process as the request would have (by the same
// signal, with its default action; on Windows with Ctrl+C's status; on DOS with
// RUN_STATUS_STOPPED; under node with 128 + the signal's number, by which the main thread
// ends the process by that signal). A SIGFPE from outside says so on standard error first. Otherwise
// returns at once.
void platform_stop_point();

// The end of the run: a last stop point; after it a request ends the process at once.
void platform_stop_requests_close();

// ---- Console ----------------------------------------------------------------------

// Prepares standard output. Returns false when it is not open at all.
bool platform_console_open();

// True when standard output is a character device (a console, a terminal, a null
// device), false for a file or a pipe.
bool platform_stdout_is_char_device();

// Writes length bytes of text to standard output, with '\n' as the platform's text
// line end. Buffered: the bytes may reach the device only at the next flush or at exit.
// Returns false when the write failed.
bool platform_console_write(const char* text, size_t length);

// Pushes buffered standard output to the device. Returns false when that failed.
bool platform_console_flush();

// Why the last console write or flush failed, as readable text.
const char* platform_console_error();

// Writes text to standard error, unbuffered. Used for the run's error messages only.
void platform_error_write(const char* text);

// ---- Memory -----------------------------------------------------------------------

// A zero-filled block of count elements of size bytes, or null when none is to be had.
// The caller owns it and gives it back with platform_release.
void* platform_alloc_zeroed(size_t count, size_t size);
void platform_release(void* block);

// ---- Time of day ------------------------------------------------------------------

// A local time-of-day reading: hours 0..23, minutes 0..59, seconds 0..59 and the whole
// hundredths elapsed in the current second, 0..99 (truncated, not rounded).
struct TimeOfDay {
    uint8_t hours;
    uint8_t minutes;
    uint8_t seconds;
    uint8_t hundredths;
};

// Anchors the time of day: reads the local wall clock once, together with a clock that
// never jumps. Call once at start-up, before the first platform_time_of_day.
void platform_clock_start();

// The current local time of day: the anchor advanced by the steady clock, wrapping at
// 24 hours. Steps of the wall clock after the anchor (NTP, DST, an administrator) do
// not move it, so intervals measured with it are real time.
void platform_time_of_day(TimeOfDay* out);
