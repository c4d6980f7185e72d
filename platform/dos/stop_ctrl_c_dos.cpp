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
// keyboard buffer itself and takes every Ctrl+C waiting anywhere in it: DOS's own look,
// in the console calls, sees only the next keystroke, and is not made by every DOS
// (DOSBox's is not). It empties the buffer too, keeping the other keys in their order,
// since the BIOS's keyboard interrupt drops a key typed into a full buffer (15 keys), a
// Ctrl+C as any other; the end of the process (dos_exit) puts them back, the keys typed
// since after them and any Ctrl+C among those taken, whichever way the run ends. So a
// Ctrl+C is lost only after 15 keys typed within one transform.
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
// first PC's BIOS left zero, for its fixed 1Eh..3Eh). A buffer of n places holds n - 1
// keystrokes: head == tail is empty.
constexpr uint16_t BIOS_DATA = 0x40;
constexpr uint16_t HEAD = 0x1A;
constexpr uint16_t TAIL = 0x1C;
constexpr uint16_t BUFFER_START = 0x80;
constexpr uint16_t BUFFER_END = 0x82;

// The keystrokes the stop points took out of the buffer, other than Ctrl+C, oldest first:
// put back at the end of the process, for the next program. At most as many as the
// buffer holds, and MAX_KEPT: four times a PC BIOS's 15 (a larger buffer, which a
// keyboard driver may set up, gets its first 64 back).
constexpr uint16_t MAX_KEPT = 64;
uint16_t kept_keys[MAX_KEPT];
uint16_t kept_count;

struct KeyBuffer {
    uint16_t start, end, head, tail;
};

// The buffer as the data area describes it; false for one this code does not know (a
// head or tail outside the bounds), which is then left alone.
bool key_buffer(KeyBuffer* b)
{
    b->start = dos_peek_word(BIOS_DATA, BUFFER_START);
    b->end = dos_peek_word(BIOS_DATA, BUFFER_END);
    if (b->start == 0 || b->end <= b->start) {
        b->start = 0x1E;
        b->end = 0x3E;
    }
    b->head = dos_peek_word(BIOS_DATA, HEAD);
    b->tail = dos_peek_word(BIOS_DATA, TAIL);
    return b->head >= b->start && b->head < b->end && b->tail >= b->start && b->tail < b->end;
}

uint16_t capacity(const KeyBuffer& b)
{
    const uint16_t places = static_cast<uint16_t>((b.end - b.start) / 2 - 1);
    return places < MAX_KEPT ? places : MAX_KEPT;
}

// The keyboard's interrupt held off while the buffer changes, and let through again.
uint16_t hold_keyboard()
{
    uint16_t flags;
    __asm__ volatile("pushfw\n"
                     "popw %0\n"
                     "cli\n"
                     : "=r"(flags)
                     :
                     : "memory");
    return flags;
}

void release_keyboard(uint16_t flags)
{
    __asm__ volatile("pushw %0\n"
                     "popfw\n"
                     :
                     : "r"(flags)
                     : "memory", "cc");
}

// Empties the buffer, the keyboard held off by the caller: each keystroke but Ctrl+C
// joins kept_keys, in its order, while the buffer would hold them all again (the BIOS
// too drops the keys typed once it is full). True when a Ctrl+C was there. Emptied,
// the buffer has room again for a Ctrl+C typed after any number of keys, where a full
// one (15 keys) would make the BIOS drop it unseen.
bool drain_keys()
{
    KeyBuffer b;
    if (!key_buffer(&b)) return false;
    const uint16_t room = capacity(b);
    bool typed = false;
    for (uint16_t slot = b.head; slot != b.tail;) {
        const uint16_t keystroke = dos_peek_word(BIOS_DATA, slot);
        if ((keystroke & 0xFF) == CTRL_C) {
            typed = true;
        } else if (kept_count < room) {
            kept_keys[kept_count++] = keystroke;
        }
        slot = static_cast<uint16_t>(slot + 2 == b.end ? b.start : slot + 2);
    }
    dos_poke_word(BIOS_DATA, HEAD, b.tail);
    return typed;
}

// True when a Ctrl+C waits in the BIOS's buffer; every Ctrl+C is taken from it, and the
// other keystrokes are kept until the end of the process (put_back_keys), so that each is
// still there, in its order, for the next program to read. Two Ctrl+C typed during one
// slow transform are both taken; one left behind would reach the next program
// (COMMAND.COM, in a batch file, would ask "Terminate batch job?"). Read from memory, as
// INT 16h would read it: a call of INT 16h in the timed loop costs DOSBox an idle pause
// each time, which its clock counts.
bool take_ctrl_c_keys()
{
    const uint16_t flags = hold_keyboard();
    const bool typed = drain_keys();
    release_keyboard(flags);
    return typed;
}

// The kept keystrokes back in the buffer, from its start, the ones typed since the last
// stop point after them; every Ctrl+C taken.
void put_back_keys()
{
    const uint16_t flags = hold_keyboard();
    drain_keys();
    KeyBuffer b;
    if (key_buffer(&b)) {
        uint16_t slot = b.start;
        for (uint16_t i = 0; i < kept_count; ++i, slot = static_cast<uint16_t>(slot + 2)) {
            dos_poke_word(BIOS_DATA, slot, kept_keys[i]);
        }
        dos_poke_word(BIOS_DATA, HEAD, b.start);
        dos_poke_word(BIOS_DATA, TAIL, slot);
    }
    kept_count = 0;
    release_keyboard(flags);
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
    if (watching) put_back_keys();
}
