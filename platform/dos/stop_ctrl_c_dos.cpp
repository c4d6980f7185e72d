// Stop requests on DOS: Ctrl+C and Ctrl+Break.
//
// DOS looks for Ctrl+C only inside some system calls (console input and output, and
// every call with BREAK ON) and then calls INT 23h from inside the call; Ctrl+Break
// reaches the program through the BIOS's INT 1Bh from the keyboard interrupt, at any
// moment, on a PC's BIOS (DOSBox 0.74's keyboard handler never raises INT 1Bh: there
// Ctrl+Break stops nothing). Both handlers only note the request and return with IRET,
// so that DOS or the interrupted code goes on; the run acts at its next stop point, after
// each transform of the timed loop, where it flushes its output and ends with
// RUN_STATUS_STOPPED, every hooked vector restored. A run whose output goes to a file
// makes no console call for seconds, so each stop point also looks through the BIOS's
// keyboard buffer itself and takes every Ctrl+C waiting anywhere in it, the other keys
// left in their order: DOS's own look, in the console calls, sees only the next
// keystroke, and is not made by every DOS (DOSBox's is not). The end of the process
// (dos_exit) takes any Ctrl+C typed since, whichever way the run ends.
#include "../internal/os_stop.h"
#include "dos.h"
#include "platform/platform.h"

extern "C" {
volatile uint8_t dos_stop_requested;
void dos_ctrl_c_handler();
}

__asm__(
    ".section .text.dos_ctrl_c_handler,\"ax\",@progbits\n"
    ".code16\n"
    ".globl dos_ctrl_c_handler\n"
    "dos_ctrl_c_handler:\n"
    "    pushw %ds\n"
    "    movw %cs:dos_handler_data_segment, %ds\n"
    "    movb $1, dos_stop_requested\n"
    "    popw %ds\n"
    "    iret\n"
    ".code16gcc\n");

namespace {
constexpr uint8_t CTRL_C_VECTOR = 0x23;
constexpr uint8_t CTRL_BREAK_VECTOR = 0x1B;

// Set once the run watches for Ctrl+C: from then on the process takes every Ctrl+C from
// the buffer before it ends.
bool watching;
}  // namespace

void platform_stop_requests_open()
{
    watching = true;
    dos_hook_vector(CTRL_C_VECTOR, dos_ctrl_c_handler);
    dos_hook_vector(CTRL_BREAK_VECTOR, dos_ctrl_c_handler);
}

namespace {

constexpr uint8_t CTRL_C = 0x03;

// The BIOS's keyboard buffer, in its data area: the offsets of the next keystroke (head)
// and of the free place after the last (tail), and of the buffer's bounds (which the
// first PC's BIOS left zero, for its fixed 1Eh..3Eh).
constexpr uint16_t BIOS_DATA = 0x40;
constexpr uint16_t HEAD = 0x1A;
constexpr uint16_t TAIL = 0x1C;
constexpr uint16_t BUFFER_START = 0x80;
constexpr uint16_t BUFFER_END = 0x82;

uint16_t previous_slot(uint16_t slot, uint16_t start, uint16_t end)
{
    return slot == start ? static_cast<uint16_t>(end - 2) : static_cast<uint16_t>(slot - 2);
}

// True when a Ctrl+C waits in the BIOS's buffer, and then every Ctrl+C is taken from it:
// the other keystrokes move up towards the tail, which stays, so that each is still
// there, in its order, for the next program to read. Two Ctrl+C typed during one slow
// transform are both taken; one left behind would reach the next program (COMMAND.COM,
// in a batch file, would ask "Terminate batch job?"). Read from memory, as INT 16h would
// read it, with the keyboard's interrupt held off while the buffer changes: a call of
// INT 16h in the timed loop costs DOSBox an idle pause each time, which its clock counts.
bool take_ctrl_c_keys()
{
    uint16_t flags;
    __asm__ volatile("pushfw\n"
                     "popw %0\n"
                     "cli\n"
                     : "=r"(flags)
                     :
                     : "memory");
    uint16_t start = dos_peek_word(BIOS_DATA, BUFFER_START);
    uint16_t end = dos_peek_word(BIOS_DATA, BUFFER_END);
    if (start == 0 || end <= start) {
        start = 0x1E;
        end = 0x3E;
    }
    const uint16_t head = dos_peek_word(BIOS_DATA, HEAD);
    const uint16_t tail = dos_peek_word(BIOS_DATA, TAIL);
    bool typed = false;
    // A head or tail outside the buffer is no buffer this code knows: left alone.
    if (head >= start && head < end && tail >= start && tail < end && head != tail) {
        // From the last keystroke back to the first: each one kept is written to the
        // next place free from the tail down, and the head follows the last one kept.
        uint16_t kept = tail;
        uint16_t slot = tail;
        do {
            slot = previous_slot(slot, start, end);
            const uint16_t keystroke = dos_peek_word(BIOS_DATA, slot);
            if ((keystroke & 0xFF) == CTRL_C) {
                typed = true;
                continue;
            }
            kept = previous_slot(kept, start, end);
            if (kept != slot) dos_poke_word(BIOS_DATA, kept, keystroke);
        } while (slot != head);
        dos_poke_word(BIOS_DATA, HEAD, kept);
    }
    __asm__ volatile("pushw %0\n"
                     "popfw\n"
                     :
                     : "r"(flags)
                     : "memory", "cc");
    return typed;
}

}  // namespace

OsStopRequest os_stop_requested()
{
    if (take_ctrl_c_keys()) dos_stop_requested = 1;
    return dos_stop_requested ? OS_STOP_REQUESTED : OS_STOP_NONE;
}

void os_stop_end()
{
    dos_exit(RUN_STATUS_STOPPED);
}

// A request after the last stop point is only noted: the run is over but for its exit.
void os_stop_requests_end() {}

void dos_stop_requests_end()
{
    if (watching) take_ctrl_c_keys();
}
