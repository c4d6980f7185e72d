// Floating-point control for Linux targets other than x86, through <fenv.h>. Trapping is
// optional there (aarch64 hardware rarely has it, RISC-V never, and qemu has none), so
// the checkpoints read the sticky flags as well: where the traps are missing, or enabled
// but not delivered, a fault still ends the run at the same points.
#include <fenv.h>

#include "../internal/fault_report.h"
#include "../posix/fault_signal_posix.h"
#include "platform/platform.h"

namespace {
constexpr int UNMASKED = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}  // namespace

void platform_fp_setup()
{
    install_fault_signal_posix();
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);
    // There is no precision control: long double is already the widest format there is.
    feenableexcept(UNMASKED);  // where it works, a fault traps where it happens
}

void platform_fp_checkpoint()
{
    const int raised = fetestexcept(UNMASKED);
    if (raised != 0) {
        platform_fault_report(platform_fault_kind((raised & FE_INVALID) != 0,
                                                  (raised & FE_DIVBYZERO) != 0,
                                                  (raised & FE_OVERFLOW) != 0));
    }
}
