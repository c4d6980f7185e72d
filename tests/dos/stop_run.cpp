// The real program with one change, for DOS: during the timed loop's third transform (the
// second pair's forward one) a stop is requested, with the argument "ctrl-c" by a Ctrl+C
// put in the BIOS's keyboard buffer, with "key-then-ctrl-c" by an "x" and then a Ctrl+C
// put there (the run must find the Ctrl+C behind the key, and leave the key), with
// "keys-and-two-ctrl-c" by "x", Ctrl+C, "y", Ctrl+C, "z" (both Ctrl+C must go, the three
// letters stay in their order), with "ctrl-c-then-fault" by an "x" and a Ctrl+C there
// and then the report of a floating-point fault, which ends the process with status 1
// before any stop point (the Ctrl+C must still be gone, the "x" still there), with
// "ctrl-break" by the interrupt a PC's BIOS raises for Ctrl+Break (INT 1Bh), with
// "full-buffer-then-ctrl-c" by 15 "x" typed during the second transform, which fill the
// buffer, and a Ctrl+C during the third (the BIOS would drop it from a full buffer: the
// stop point between must have made room, and the 15 keys must be back). The run must
// end at the stop point right after that transform, where it reads the buffer itself:
// its output flushed, no result line, RUN_STATUS_STOPPED. A fourth transform says on
// standard output that the stop came late.
#include <cstring>

#include "driver/output.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"
#include "platform/internal/fault_report.h"

namespace {

enum class How { ctrl_c, key_then_ctrl_c, keys_and_two_ctrl_c, ctrl_c_then_fault, ctrl_break, full_buffer_then_ctrl_c };
How how;
int timed_transforms;

// INT 16h AH=05h: a keystroke (scan code, character) into the BIOS's buffer, as the
// keyboard would put it there.
void type_key(uint16_t keystroke)
{
    __asm__ volatile("int $0x16" : : "a"(0x0500), "c"(keystroke) : "memory", "cc");
}

void request_stop()
{
    constexpr uint16_t CTRL_C = 0x2E03;
    constexpr uint16_t X = 0x2D78;
    constexpr uint16_t Y = 0x1579;
    constexpr uint16_t Z = 0x2C7A;
    switch (how) {
    case How::ctrl_break:
        __asm__ volatile("int $0x1B" ::: "memory");
        break;
    case How::key_then_ctrl_c:
        type_key(X);
        type_key(CTRL_C);
        break;
    case How::ctrl_c_then_fault:
        type_key(X);
        type_key(CTRL_C);
        platform_fault_report("overflow");
        break;
    case How::keys_and_two_ctrl_c:
        type_key(X);
        type_key(CTRL_C);
        type_key(Y);
        type_key(CTRL_C);
        type_key(Z);
        break;
    case How::ctrl_c:
    case How::full_buffer_then_ctrl_c:
        type_key(CTRL_C);
        break;
    }
}

int16_t stopping_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    if (n == SPEED_POINTS) {
        ++timed_transforms;
        if (timed_transforms == 2 && how == How::full_buffer_then_ctrl_c) {
            for (int i = 0; i < 15; ++i) type_key(0x2D78);  // "x"
        }
        if (timed_transforms == 3) request_stop();
        if (timed_transforms == 4) output_message("the stop came late\n");
    }
    return complex_fft(x, n, direction);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* argument = argc > 1 ? argv[1] : "";
    how = std::strcmp(argument, "ctrl-break") == 0            ? How::ctrl_break
          : std::strcmp(argument, "key-then-ctrl-c") == 0     ? How::key_then_ctrl_c
          : std::strcmp(argument, "keys-and-two-ctrl-c") == 0 ? How::keys_and_two_ctrl_c
          : std::strcmp(argument, "ctrl-c-then-fault") == 0   ? How::ctrl_c_then_fault
          : std::strcmp(argument, "full-buffer-then-ctrl-c") == 0 ? How::full_buffer_then_ctrl_c
                                                              : How::ctrl_c;
    driver_transform = stopping_transform;
    return dravolin_run();
}
