// Floating-point control for x86 Linux: the x87 unit, and SSE where present.
#include <fenv.h>
#include <fpu_control.h>

#include "../posix/fault_signal_posix.h"
#include "../internal/fault_report.h"
#include "../internal/sticky_flags_x86.h"
#include "platform/platform.h"

void platform_fp_setup()
{
    x86_find_mxcsr();  // before anything that reads or writes MXCSR
    install_fault_signal_posix();

    // Stale sticky flags would trap at the first waiting instruction once unmasked.
    __asm__ volatile("fnclex");
    feclearexcept(FE_ALL_EXCEPT);

    // One control-word write sets precision, rounding and the x87 masks together.
    fpu_control_t cw;
    _FPU_GETCW(cw);
    cw &= static_cast<fpu_control_t>(~(_FPU_EXTENDED | _FPU_RC_ZERO | _FPU_MASK_IM | _FPU_MASK_ZM |
                                       _FPU_MASK_OM));
    cw |= _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_DM | _FPU_MASK_UM | _FPU_MASK_PM;
    _FPU_SETCW(cw);

    // The same rounding and masks for SSE arithmetic: glibc sets MXCSR here too, on
    // 32-bit x86 where the processor has SSE.
    fesetround(FE_TONEAREST);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    // Flush to zero and denormals are zero off (bits 15 and 6), whoever set them before
    // the run: they are no x87's arithmetic.
    if (x86_has_mxcsr) {
        uint32_t mxcsr;
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
        mxcsr &= ~0x8040u;
        __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
    }
}

void platform_fp_checkpoint()
{
    x86_checkpoint();
}
