// The checkpoint of the x86 ports: the x87 unit's deferred fault, then the sticky flags of
// both units; private to the port layer.
#pragma once

#include <cstdint>

#include "fault_report.h"

// True where the processor has SSE, and so MXCSR. Always so on x86-64; a 32-bit build
// runs on processors without it too, so its setup asks the processor (x86_find_mxcsr)
// before the first checkpoint.
#if defined(__SSE__)
constexpr bool x86_has_mxcsr = true;
inline void x86_find_mxcsr() {}
#else
inline bool x86_has_mxcsr = false;
inline void x86_find_mxcsr()
{
    x86_has_mxcsr = __builtin_cpu_supports("sse");
}
#endif

// Where the hardware traps, an unmasked fault never leaves its flag set for long: the
// x87 unit traps at its next waiting instruction (the fwait below at the latest), SSE at
// once. Where the trap is not delivered (qemu's user-mode emulator, binary translators)
// the flags are all there is, so every checkpoint reads them: two non-waiting stores of
// a few cycles each, against a transform of some 20 microseconds.
inline void x86_checkpoint()
{
    __asm__ volatile("fwait" ::: "memory");
    uint16_t status;
    __asm__ volatile("fnstsw %0" : "=am"(status));
    unsigned raised = status;
    // float and double arithmetic runs on SSE on x86-64; a 32-bit build does it on the
    // x87 unit, but its kernel does its float sums on SSE where the processor has SSE2
    // (kernel/complex_fft_sse2.cpp), so its faults may be in MXCSR alone too. Where the
    // processor has no SSE there is no MXCSR to read, and nothing runs on SSE.
    if (x86_has_mxcsr) {
        uint32_t mxcsr;
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
        raised |= mxcsr;
    }
    // The unmasked exceptions sit at the same bits in the x87 status word and in MXCSR.
    raised &= X87_FLAGS_UNMASKED;
    if (raised != 0) {
        __asm__ volatile("fnclex");  // or the report's own x87 code could trap on them
        platform_fault_report(platform_fault_kind_of_flags(raised));
    }
}
