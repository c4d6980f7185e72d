// The DOS port's own services: the system call, the segments, the interrupt vectors and
// the end of the process; private to the port layer.
//
// The program is a small-model MZ executable of 16-bit code (gcc -m16, which needs an
// 80386): its code in one segment, its data, zero-filled data and stack in a second one,
// with DS = ES = SS throughout. A pointer is an offset into that data segment.
#pragma once

#include <cstdint>

// The registers a system call takes and gives back. ds and es are segment values; the
// call loads them before INT 21h and restores the program's own afterwards. flags holds
// the FLAGS word after the call: carry (bit 0) set means DOS reports an error in ax.
struct DosRegisters {
    uint16_t ax;
    uint16_t bx;
    uint16_t cx;
    uint16_t dx;
    uint16_t si;
    uint16_t di;
    uint16_t ds;
    uint16_t es;
    uint16_t flags;
};

// Every INT 21h of the program goes through here: one routine in assembly, an ordinary
// call to the compiler, so that no register the system changes can be left undeclared
// around an inline INT. *r gives the registers in and receives them out.
extern "C" void dos_int21(DosRegisters* r);

// Registers for a call of function ah with the program's own DS and ES.
DosRegisters dos_registers(uint8_t ah);

// True when the call in r failed (carry set).
inline bool dos_failed(const DosRegisters& r)
{
    return (r.flags & 1u) != 0;
}

// The program's data segment (DS = ES = SS) and code segment.
uint16_t dos_data_segment();
uint16_t dos_code_segment();

// The byte or word at segment:offset, outside the data segment, and a word written there.
uint8_t dos_peek(uint16_t segment, uint16_t offset);
uint16_t dos_peek_word(uint16_t segment, uint16_t offset);
void dos_poke_word(uint16_t segment, uint16_t offset, uint16_t value);

// The segment of the program segment prefix, and the paragraphs from it to the top of
// the stack: the memory the program keeps when it gives the rest back to DOS.
extern uint16_t dos_psp_segment;
uint16_t dos_program_paragraphs();

// True when this run computes on the x87 unit, false when on the software x87; set at
// start-up, before the run, and never changed.
extern bool dos_uses_x87;

// The x87 control word as the program found it (037Fh when DOS's start-up or an earlier
// program left the unit initialised), and the end of the process's use of the unit: the
// pending exceptions cleared and that word put back, so that a later program that does
// not initialise the unit itself finds it as this one did. Does nothing where the run
// did not compute on the unit.
extern uint16_t dos_x87_control_found;
void dos_x87_restore();

// Points interrupt vector number at handler (an offset in the code segment), keeping the
// old vector to restore at the end of the process.
void dos_hook_vector(uint8_t number, void (*handler)());

// Puts back every vector hooked, in reverse order. Safe to call more than once.
void dos_restore_vectors();

// Takes every Ctrl+C still waiting in the BIOS's keyboard buffer, the other keys left in
// their order, once the run has watched for stop requests; before that, does nothing.
void dos_stop_requests_end();

// Ends the process with status (AH=4Ch): every Ctrl+C taken from the keyboard's buffer
// (dos_stop_requests_end), the x87 and every hooked vector restored first. Every way out
// of the program comes here: the end of the run, a fault, a stop request, the want of
// memory.
[[noreturn]] void dos_exit(int status);

// The segment value the interrupt handlers load into DS, stored in the code segment
// (where a handler can find it whatever DS it interrupts) by the start-up.
extern "C" uint16_t dos_handler_data_segment;
