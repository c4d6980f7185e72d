// The sample buffer from DOS's memory: the program's own block, grown past the stack
// (AH=4Ah), or failing that a block of its own (AH=48h).
//
// The program addresses its data as offsets into its one data segment, so a block is
// usable only where it lies within 64 KB of that segment's start. The start-up gave back
// all memory beyond the stack, so the memory right after the program's block is free
// unless something took it since: growing the block into it gives the buffer just past
// the stack, whatever allocation strategy an earlier program left set (best fit, last
// fit, high first) and whatever holes lie below the program, which is where AH=48h
// looks first under DOS's default strategy. Growing changes no strategy, so none is to
// be put back. AH=48h is the second try, for memory right after the program that is
// taken; a block it gives outside the 64 KB counts as none to be had.
#include <cstring>

#include "dos.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t SEGMENT_BYTES = 0x10000;

// The one block handed out: in the program's own block, or a block of its own.
bool block_is_grown;

bool resize_program(uint16_t paragraphs)
{
    DosRegisters r = dos_registers(0x4A);
    r.es = dos_psp_segment;
    r.bx = paragraphs;
    dos_int21(&r);
    return !dos_failed(r);
}

void release_segment(uint16_t segment)
{
    DosRegisters r = dos_registers(0x49);
    r.es = segment;
    dos_int21(&r);
}

// The offset in the data segment of a block at segment, or SEGMENT_BYTES where bytes
// from it would not lie inside the data segment.
uint32_t offset_of(uint16_t segment, uint32_t bytes)
{
    const uint16_t data = dos_data_segment();
    if (segment <= data) return SEGMENT_BYTES;
    const uint32_t offset = (static_cast<uint32_t>(segment) - data) * 16;
    return offset + bytes > SEGMENT_BYTES ? SEGMENT_BYTES : offset;
}

// A block of the program's own, past the stack.
uint32_t grown_block(uint32_t bytes)
{
    const uint16_t program = dos_program_paragraphs();
    const uint16_t paragraphs = static_cast<uint16_t>((bytes + 15) / 16);
    const uint32_t offset = offset_of(static_cast<uint16_t>(dos_psp_segment + program), bytes);
    if (offset == SEGMENT_BYTES) return SEGMENT_BYTES;
    if (!resize_program(static_cast<uint16_t>(program + paragraphs))) {
        resize_program(program);  // some DOS versions leave the block grown as far as it went
        return SEGMENT_BYTES;
    }
    block_is_grown = true;
    return offset;
}

uint32_t allocated_block(uint32_t bytes)
{
    DosRegisters r = dos_registers(0x48);
    r.bx = static_cast<uint16_t>((bytes + 15) / 16);
    dos_int21(&r);
    if (dos_failed(r)) return SEGMENT_BYTES;
    const uint32_t offset = offset_of(r.ax, bytes);
    if (offset == SEGMENT_BYTES) release_segment(r.ax);
    return offset;
}

}  // namespace

void* platform_alloc_zeroed(size_t count, size_t size)
{
    if (size != 0 && count > (SEGMENT_BYTES - 1) / size) return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(count * size);
    uint32_t offset = grown_block(bytes);
    if (offset == SEGMENT_BYTES) offset = allocated_block(bytes);
    if (offset == SEGMENT_BYTES) return nullptr;
    void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
    std::memset(block, 0, bytes);
    return block;
}

void platform_release(void* block)
{
    if (block == nullptr) return;
    if (block_is_grown) {
        block_is_grown = false;
        resize_program(dos_program_paragraphs());
        return;
    }
    const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    release_segment(static_cast<uint16_t>(dos_data_segment() + offset / 16));
}
