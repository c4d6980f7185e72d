// Stop requests on DOS: Ctrl+C and Ctrl+Break.
//
// DOS looks for Ctrl+C only inside some system calls (console input and output, and
// every call with BREAK ON) and then calls INT 23h from inside the call; Ctrl+Break
// reaches the program through the BIOS's INT 1Bh from the keyboard interrupt, at any
// moment. Both handlers only note the request and return with IRET, so that DOS or the
// interrupted code goes on; the run acts at its next stop point, where it flushes its
// output and ends with RUN_STATUS_STOPPED, every hooked vector restored. A run whose
// output goes to a file makes no console call for seconds, so each stop point also looks
// at the keyboard's buffer itself (INT 16h) and takes a Ctrl+C waiting at its head: DOS's
// own look at it, in the console calls, is not made by every DOS (DOSBox's is not).
#include "internal/dos.h"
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
}  // namespace

void platform_stop_requests_open()
{
    dos_hook_vector(CTRL_C_VECTOR, dos_ctrl_c_handler);
    dos_hook_vector(CTRL_BREAK_VECTOR, dos_ctrl_c_handler);
}

namespace {

constexpr uint8_t CTRL_C = 0x03;

// True when the next keystroke in the BIOS's buffer is Ctrl+C, which is then taken from
// it; any other keystroke stays where it is.
bool ctrl_c_typed()
{
    uint16_t key;
    uint8_t empty;
    __asm__ volatile("movb $0x01, %%ah\n"  // the next keystroke, left in the buffer
                     "int $0x16\n"
                     "setz %1\n"
                     : "=a"(key), "=q"(empty)
                     :
                     : "cc", "memory");
    if (empty || (key & 0xFF) != CTRL_C) return false;
    __asm__ volatile("movb $0x00, %%ah\n"  // taken
                     "int $0x16\n"
                     : "=a"(key)
                     :
                     : "cc", "memory");
    return true;
}

}  // namespace

void platform_stop_point()
{
    if (ctrl_c_typed()) dos_stop_requested = 1;
    if (!dos_stop_requested) return;
    platform_console_flush();
    dos_exit(RUN_STATUS_STOPPED);
}

// A request after this last stop point is only noted: the run is over but for its exit.
void platform_stop_requests_close()
{
    platform_stop_point();
}
