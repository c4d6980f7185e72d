// The program's start on DOS: the processor check, the segments, the memory, the
// coprocessor, and the run on it or on the software x87.
//
// DOS enters at dos_start with CS at the code segment, SS:SP at the top of the stack in
// the data segment (the MZ header says so) and DS = ES = the program segment prefix.
#include <cstddef>

#include "config/arithmetic.h"
#include "dos.h"
#include "platform/exit_status.h"

// The two instances of the portable program, each its own main renamed by the build: one
// computes on the x87 unit, the other on the software x87 and contains no x87
// instruction. A program built without the first (the software x87 forced, or a test
// program of that path) has no x87 instance at all, and then never probes for a unit.
extern "C" int dravolin_main_software(int argc, char** argv);
extern "C" int dravolin_main_x87(int argc, char** argv) __attribute__((weak));

extern "C" void (*dos_init_array_start[])();
extern "C" void (*dos_init_array_end[])();
extern "C" char dos_bss_start[];
extern "C" char dos_bss_end[];
extern "C" char dos_stack_top[];

// 16-bit code from here to dos_main's call, in the 8086's instruction set: it must run to
// the end of the check on any processor.
//
// The processor check is the FLAGS test: bits 12-15 are always set on an 8086 and 8088
// and always clear on an 80286 in real mode; an 80386 lets the program change them.
// Each test changes only those bits of the FLAGS DOS gave, and the check ends with them
// as given: the interrupt flag above all stays on, or the timer's ticks, the keyboard
// and every other interrupt would wait for the next system call, and the time of day
// the run measures itself with would fall behind whenever a transform pair took longer
// than a tick.
__asm__(
    ".section .text.dos_start,\"ax\",@progbits\n"
    ".code16\n"
    ".globl dos_start\n"
    "dos_start:\n"
    "    pushf\n"  // the FLAGS as given, put back after the check
    "    pushf\n"
    "    popw %ax\n"
    "    andw $0x0FFF, %ax\n"
    "    pushw %ax\n"
    "    popf\n"
    "    pushf\n"
    "    popw %ax\n"
    "    andw $0xF000, %ax\n"
    "    cmpw $0xF000, %ax\n"
    "    je dos_not_386\n"
    "    pushf\n"
    "    popw %ax\n"
    "    orw $0xF000, %ax\n"
    "    pushw %ax\n"
    "    popf\n"
    "    pushf\n"
    "    popw %ax\n"
    "    popf\n"
    "    testw $0xF000, %ax\n"
    "    jz dos_not_386\n"
    // An 80386 or later. DS and ES become the data segment, which SS already is;
    // the program segment prefix's segment is kept.
    "    movw %es, %bx\n"
    "    movw %ss, %ax\n"
    "    movw %ax, %ds\n"
    "    movw %ax, %es\n"
    "    movw %ax, %cs:dos_handler_data_segment\n"
    "    cld\n"
    // The zero-filled data: DOS does not clear the memory beyond the image.
    "    movw $dos_bss_start, %di\n"
    "    movw $dos_bss_end, %cx\n"
    "    subw %di, %cx\n"
    "    xorb %al, %al\n"
    "    rep stosb\n"
    "    movw %bx, dos_psp_segment\n"
    // The compiled code addresses its stack with 32-bit registers: their upper halves
    // must be zero.
    "    movzwl %sp, %esp\n"
    "    xorl %ebp, %ebp\n"
    "    calll dos_main\n"
    // dos_main does not return.
    "dos_not_386:\n"
    "    pushw %cs\n"
    "    popw %ds\n"
    "    movw $0x4000, %ax\n"
    "    movw $2, %bx\n"
    "    movw $dos_not_386_text_end - dos_not_386_text, %cx\n"
    "    movw $dos_not_386_text, %dx\n"
    "    int $0x21\n"
    "    movw $0x4C06, %ax\n"  // RUN_STATUS_NEEDS_386
    "    int $0x21\n"
    "dos_not_386_text:\n"
    "    .ascii \"dravolin: this build needs an 80386 or later processor.\\r\\n\"\n"
    "dos_not_386_text_end:\n"
    ".globl dos_handler_data_segment\n"
    "dos_handler_data_segment:\n"
    "    .word 0\n"
    ".code16gcc\n");

static_assert(RUN_STATUS_NEEDS_386 == 6, "the start-up's check ends with status 6");

// The critical-error handler (INT 24h): every such error fails the system call that met
// it (AL = 3, DOS 3.0 and later), which the program then reports as its own failure,
// instead of DOS's "Abort, Retry, Fail?", whose Abort would end the program without
// restoring the vectors it hooked.
extern "C" void dos_critical_error_handler();
__asm__(
    ".section .text.dos_critical_error_handler,\"ax\",@progbits\n"
    ".code16\n"
    ".globl dos_critical_error_handler\n"
    "dos_critical_error_handler:\n"
    "    movb $3, %al\n"
    "    iret\n"
    ".code16gcc\n");

uint16_t dos_psp_segment;
bool dos_uses_x87;

uint16_t dos_program_paragraphs()
{
    const uintptr_t top = reinterpret_cast<uintptr_t>(dos_stack_top);
    return static_cast<uint16_t>(dos_data_segment() - dos_psp_segment + (top + 15) / 16);
}

namespace {

// Gives back to DOS all memory beyond the stack: DOS hands a program all there is, and
// the sample buffer is allocated from what is given back (AH=48h).
void shrink_to_program()
{
    DosRegisters r = dos_registers(0x4A);
    r.es = dos_psp_segment;
    r.bx = dos_program_paragraphs();
    dos_int21(&r);
}

#if DRAVOLIN_COMPUTES_ON_X87
// An x87 unit answers FNINIT with a clear status word and its control word 037Fh, of
// which the bits 103Fh read 003Fh; without one the words read back stay as written. The
// no-wait forms never wait for a unit that is not there. Where the machine status word
// says the unit is emulated (EM, bit 2), every x87 instruction would trap: no unit. The
// control word found before the FNINIT is kept, for the end of the process to put back.
bool x87_present()
{
    uint16_t machine_status;
    __asm__ volatile("smsw %0" : "=r"(machine_status));
    if ((machine_status & 0x4) != 0) return false;
    volatile uint16_t found = 0x5A5A;
    volatile uint16_t status = 0x5A5A;
    volatile uint16_t control = 0x5A5A;
    __asm__ volatile("fnstcw %0" : "=m"(found) : : "memory");
    __asm__ volatile("fninit" ::: "memory");
    __asm__ volatile("fnstsw %0" : "=m"(status) : : "memory");
    if ((status & 0xFF) != 0) return false;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    if ((control & 0x103F) != 0x003F) return false;
    dos_x87_control_found = found;
    return true;
}
#else
// The program of a machine without a coprocessor holds no x87 instruction, not even
// the probe's: it never looks for a unit.
bool x87_present()
{
    return false;
}
#endif

// The command line as main's arguments: the words of the command tail (at offset 80h of
// the program segment prefix, its length first), after a name for the program. The
// program ignores them; a test program reads them.
constexpr uint16_t COMMAND_TAIL = 0x80;
constexpr int MAX_ARGUMENTS = 8;
char command_line[128];
char program_name[] = "DRAVOLIN";
char* arguments[MAX_ARGUMENTS + 2] = {program_name};

int split_command_line()
{
    const unsigned length = dos_peek(dos_psp_segment, COMMAND_TAIL);
    int count = 1;
    bool in_word = false;
    for (unsigned i = 0; i < length && i + 1 < sizeof command_line; ++i) {
        const char c = static_cast<char>(dos_peek(dos_psp_segment, static_cast<uint16_t>(COMMAND_TAIL + 1 + i)));
        const bool blank = c == ' ' || c == '\t' || c == '\r';
        command_line[i] = blank ? '\0' : c;
        if (!blank && !in_word && count <= MAX_ARGUMENTS) arguments[count++] = &command_line[i];
        in_word = !blank;
    }
    arguments[count] = nullptr;
    return count;
}

}  // namespace

extern "C" [[noreturn]] void dos_main()
{
    for (void (**constructor)() = dos_init_array_start; constructor != dos_init_array_end; ++constructor) {
        (*constructor)();
    }
    shrink_to_program();
    dos_hook_vector(0x24, dos_critical_error_handler);
    dos_uses_x87 = dravolin_main_x87 != nullptr && x87_present();
    const int count = split_command_line();
    dos_exit(dos_uses_x87 ? dravolin_main_x87(count, arguments) : dravolin_main_software(count, arguments));
}
