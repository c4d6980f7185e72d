// Stop requests on DOS: Ctrl+C and Ctrl+Break, which DOS passes to INT 23h.
//
// DOS looks for them while it reads or writes the console, and calls INT 23h from
// inside the system call. The handler only notes the request and returns with IRET, so
// that DOS finishes the call; the run acts at its next stop point, where it flushes its
// output and ends with RUN_STATUS_STOPPED, every hooked vector restored.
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
}  // namespace

void platform_stop_requests_open()
{
    dos_hook_vector(CTRL_C_VECTOR, dos_ctrl_c_handler);
}

void platform_stop_point()
{
    if (!dos_stop_requested) return;
    platform_console_flush();
    dos_exit(RUN_STATUS_STOPPED);
}

// A request after this last stop point is only noted: the run is over but for its exit.
void platform_stop_requests_close()
{
    platform_stop_point();
}
