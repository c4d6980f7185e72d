// The real program with one change, for DOS: during the timed loop's second pair a stop is
// requested, with the argument "ctrl-c" by a Ctrl+C put in the keyboard's buffer (which
// DOS finds at the next stop point's status call and passes to INT 23h), with
// "ctrl-break" by the interrupt the BIOS raises for Ctrl+Break (INT 1Bh). The run must
// end at that stop point: its output flushed, no result line, RUN_STATUS_STOPPED.
#include <cstring>

#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"

namespace {

bool use_ctrl_break;
int timed_transforms;

void request_stop()
{
    if (use_ctrl_break) {
        __asm__ volatile("int $0x1B" ::: "memory");
    } else {
        // INT 16h AH=05h: the keystroke Ctrl+C (scan code 2Eh, character 03h) into the
        // BIOS's buffer, as the keyboard would put it there.
        __asm__ volatile("int $0x16" : : "a"(0x0500), "c"(0x2E03) : "memory", "cc");
    }
}

int16_t stopping_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    if (n == SPEED_POINTS && ++timed_transforms == 3) request_stop();
    return complex_fft(x, n, direction);
}

}  // namespace

int main(int argc, char** argv)
{
    use_ctrl_break = argc > 1 && std::strcmp(argv[1], "ctrl-break") == 0;
    driver_transform = stopping_transform;
    return dravolin_run();
}
