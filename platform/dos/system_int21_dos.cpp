// The DOS system call, the segments and the interrupt vectors of the program.
#include "dos.h"

// cdecl: the argument above the 32-bit return address. %ebp as the base register
// addresses through SS, which is the program's data segment whatever the call loads into
// DS. Every register the routine changes besides eax, ecx and edx (the caller's to lose)
// is saved and restored, and DOS keeps the upper halves of the 32-bit registers.
__asm__(
    ".section .text.dos_int21,\"ax\",@progbits\n"
    ".globl dos_int21\n"
    "dos_int21:\n"
    "    pushl %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl 20(%esp), %ebp\n"
    "    pushw %ds\n"
    "    pushw %es\n"
    "    movw 0(%ebp), %ax\n"
    "    movw 2(%ebp), %bx\n"
    "    movw 4(%ebp), %cx\n"
    "    movw 6(%ebp), %dx\n"
    "    movw 8(%ebp), %si\n"
    "    movw 10(%ebp), %di\n"
    "    movw 14(%ebp), %es\n"
    "    movw 12(%ebp), %ds\n"
    "    int $0x21\n"
    "    movw %ax, 0(%ebp)\n"
    "    movw %bx, 2(%ebp)\n"
    "    movw %cx, 4(%ebp)\n"
    "    movw %dx, 6(%ebp)\n"
    "    movw %si, 8(%ebp)\n"
    "    movw %di, 10(%ebp)\n"
    "    movw %ds, 12(%ebp)\n"
    "    movw %es, 14(%ebp)\n"
    "    pushfw\n"
    "    popw 16(%ebp)\n"
    "    popw %es\n"
    "    popw %ds\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    retl\n");

uint16_t dos_data_segment()
{
    uint16_t segment;
    __asm__("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t dos_code_segment()
{
    uint16_t segment;
    __asm__("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint8_t dos_peek(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    __asm__ volatile(
        "pushw %%es\n"
        "movw %w1, %%es\n"
        "movb %%es:(%2), %0\n"
        "popw %%es\n"
        : "=q"(value)
        : "r"(segment), "r"(static_cast<uint32_t>(offset))
        : "memory");
    return value;
}

uint16_t dos_peek_word(uint16_t segment, uint16_t offset)
{
    uint16_t value;
    __asm__ volatile(
        "pushw %%es\n"
        "movw %w1, %%es\n"
        "movw %%es:(%2), %0\n"
        "popw %%es\n"
        : "=r"(value)
        : "r"(segment), "r"(static_cast<uint32_t>(offset))
        : "memory");
    return value;
}

void dos_poke_word(uint16_t segment, uint16_t offset, uint16_t value)
{
    __asm__ volatile(
        "pushw %%es\n"
        "movw %w0, %%es\n"
        "movw %w2, %%es:(%1)\n"
        "popw %%es\n"
        :
        : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
        : "memory");
}

DosRegisters dos_registers(uint8_t ah)
{
    DosRegisters r = {};
    r.ax = static_cast<uint16_t>(ah << 8);
    r.ds = r.es = dos_data_segment();
    return r;
}

namespace {

// INT 24h (critical errors), INT 23h (Ctrl+C), INT 1Bh (Ctrl+Break) and INT 75h (the
// coprocessor's IRQ 13), with room to spare.
constexpr unsigned MAX_HOOKED = 6;

struct SavedVector {
    uint8_t number;
    uint16_t offset;
    uint16_t segment;
};

SavedVector saved[MAX_HOOKED];
unsigned hooked;

void set_vector(uint8_t number, uint16_t segment, uint16_t offset)
{
    DosRegisters r = dos_registers(0x25);
    r.ax = static_cast<uint16_t>(0x2500 | number);
    r.ds = segment;
    r.dx = offset;
    dos_int21(&r);
}

}  // namespace

void dos_hook_vector(uint8_t number, void (*handler)())
{
    if (hooked == MAX_HOOKED) return;
    DosRegisters r = dos_registers(0x35);
    r.ax = static_cast<uint16_t>(0x3500 | number);
    dos_int21(&r);
    saved[hooked] = SavedVector{number, r.bx, r.es};
    ++hooked;
    set_vector(number, dos_code_segment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)));
}

void dos_restore_vectors()
{
    while (hooked > 0) {
        --hooked;
        set_vector(saved[hooked].number, saved[hooked].segment, saved[hooked].offset);
    }
}

void dos_exit(int status)
{
    dos_stop_requests_end();
    dos_x87_restore();
    dos_restore_vectors();
    DosRegisters r = dos_registers(0x4C);
    r.ax = static_cast<uint16_t>(0x4C00 | (status & 0xFF));
    dos_int21(&r);
    __builtin_unreachable();
}

// The C library's immediate exit, which the port layer's reports end with.
extern "C" void _Exit(int status) noexcept
{
    dos_exit(status);
}
