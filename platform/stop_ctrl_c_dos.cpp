// Stop requests on DOS: Ctrl+C and Ctrl+Break.
//
// DOS looks for Ctrl+C only inside some system calls (console input and output, and
// every call with BREAK ON) and then calls INT 23h from inside the call; Ctrl+Break
// reaches the program through the BIOS's INT 1Bh from the keyboard interrupt, at any
// moment. Both handlers only note the request and return with IRET, so that DOS or the
// interrupted code goes on; the run acts at its next stop point, where it flushes its
// output and ends with RUN_STATUS_STOPPED, every hooked vector restored. A run whose
// output goes to a file makes no console call for seconds, so each stop point asks DOS
// for the console's input status (AH=0Bh), which is where DOS sees a Ctrl+C typed since.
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

void platform_stop_point()
{
    DosRegisters r = dos_registers(0x0B);
    dos_int21(&r);
    if (!dos_stop_requested) return;
    platform_console_flush();
    dos_exit(RUN_STATUS_STOPPED);
}

// A request after this last stop point is only noted: the run is over but for its exit.
void platform_stop_requests_close()
{
    platform_stop_point();
}
