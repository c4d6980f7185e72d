// The sample buffer from DOS's memory (AH=48h), released with AH=49h.
//
// The program addresses its data as offsets into its one data segment, so a block is
// usable only where it lies within 64 KB of that segment's start. The start-up gave back
// all memory beyond the stack, and DOS allocates the first block that fits, which then
// follows the program's own; a block elsewhere counts as none to be had.
#include <cstring>

#include "internal/dos.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t SEGMENT_BYTES = 0x10000;

void release_segment(uint16_t segment)
{
    DosRegisters r = dos_registers(0x49);
    r.es = segment;
    dos_int21(&r);
}

}  // namespace

void* platform_alloc_zeroed(size_t count, size_t size)
{
    if (size != 0 && count > (SEGMENT_BYTES - 1) / size) return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(count * size);
    DosRegisters r = dos_registers(0x48);
    r.bx = static_cast<uint16_t>((bytes + 15) / 16);
    dos_int21(&r);
    if (dos_failed(r)) return nullptr;
    const uint16_t segment = r.ax;
    const uint16_t data = dos_data_segment();
    const uint32_t offset = (static_cast<uint32_t>(segment) - data) * 16;
    if (segment <= data || offset + bytes > SEGMENT_BYTES) {
        release_segment(segment);
        return nullptr;
    }
    void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
    std::memset(block, 0, bytes);
    return block;
}

void platform_release(void* block)
{
    if (block == nullptr) return;
    const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    release_segment(static_cast<uint16_t>(dos_data_segment() + offset / 16));
}
