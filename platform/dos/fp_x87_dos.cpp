// Floating-point control on DOS: the x87 unit when the run computes on it. (The driver
// connects the software x87 to the fault report on either path.)
//
// On a PC/AT-class machine an unmasked x87 exception reaches the processor as IRQ 13
// (INT 75h) at the unit's next waiting instruction; the handler reports it. Some
// machines and emulators never deliver IRQ 13 (DOSBox raises none, and sets no flag
// either), so every checkpoint reads the status word too, as on the other x86 ports.
#include "config/arithmetic.h"
#include "dos.h"
#include "../internal/fault_report.h"
#include "platform/platform.h"

// The initialised unit's word, until the probe reads the one it found.
uint16_t dos_x87_control_found = 0x037F;

// The build decides through its arithmetic: the program of a machine without a
// coprocessor (the software x87 forced) computes nothing on the unit and holds no x87
// instruction, this port's included.
#if DRAVOLIN_COMPUTES_ON_X87

namespace {

constexpr uint8_t COPROCESSOR_VECTOR = 0x75;

// Precision control 11 (64 bits), rounding control 00 (nearest), invalid (bit 0),
// division by zero (bit 2) and overflow (bit 3) unmasked; denormal, underflow and
// inexact masked.
constexpr uint16_t CONTROL_WORD = 0x0372;

uint16_t status_word()
{
    uint16_t status;
    __asm__ volatile("fnstsw %0" : "=m"(status));
    return status;
}

}  // namespace

extern "C" void dos_coprocessor_irq();

// Reports the fault that the interrupt announced. DS and ES are the program's again; the
// unit's busy latch is cleared and both interrupt controllers have their end of
// interrupt, so that the report's own output and exit run as usual.
extern "C" [[noreturn]] void dos_coprocessor_fault()
{
    const unsigned raised = status_word() & X87_FLAGS_UNMASKED;
    __asm__ volatile("fnclex");  // or the report's own x87 code could trap on them
    platform_fault_report(platform_fault_kind_of_flags(raised));
}

// The interrupt comes only from a waiting x87 instruction of the program's own, so SS is
// the program's data segment and the stack pointer's upper half is zero.
__asm__(
    ".section .text.dos_coprocessor_irq,\"ax\",@progbits\n"
    ".code16\n"
    ".globl dos_coprocessor_irq\n"
    "dos_coprocessor_irq:\n"
    "    pushw %ax\n"
    "    xorb %al, %al\n"
    "    outb %al, $0xF0\n"  // clear the coprocessor's busy latch
    "    movb $0x20, %al\n"
    "    outb %al, $0xA0\n"  // end of interrupt, second controller
    "    outb %al, $0x20\n"  // and first
    "    popw %ax\n"
    "    movw %cs:dos_handler_data_segment, %ds\n"
    "    movw %cs:dos_handler_data_segment, %es\n"
    "    sti\n"
    "    cld\n"
    "    calll dos_coprocessor_fault\n"
    ".code16gcc\n");

void platform_fp_setup()
{
    if (!dos_uses_x87) return;
    // Stale flags would trap at the first waiting instruction once unmasked.
    __asm__ volatile("fnclex");
    const uint16_t control = CONTROL_WORD;
    __asm__ volatile("fldcw %0" : : "m"(control));
    dos_hook_vector(COPROCESSOR_VECTOR, dos_coprocessor_irq);
}

// FNCLEX first: FLDCW waits, and a pending exception that the run's word unmasks would
// trap there.
void dos_x87_restore()
{
    if (!dos_uses_x87) return;
    const uint16_t control = dos_x87_control_found;
    __asm__ volatile("fnclex\n"
                     "fldcw %0"
                     :
                     : "m"(control)
                     : "memory");
}

void platform_fp_checkpoint()
{
    // The software x87 reports from inside the faulting operation: nothing waits.
    if (!dos_uses_x87) return;
    __asm__ volatile("fwait" ::: "memory");
    const unsigned raised = status_word() & X87_FLAGS_UNMASKED;
    if (raised != 0) {
        __asm__ volatile("fnclex");
        platform_fault_report(platform_fault_kind_of_flags(raised));
    }
}

#else

// The program of a machine without a coprocessor: no x87 instruction at all.
void platform_fp_setup() {}

void dos_x87_restore() {}

void platform_fp_checkpoint() {}

#endif
