// Floating-point control for WebAssembly. Its arithmetic has one rounding mode, no
// exception flags and no traps (Emscripten's <fenv.h> defines no exception at all), so
// nothing here is set or read: every extended value and every float sum is computed by
// the software x87 (kernel/extended.h chooses it wherever long double is not the x87's),
// whose trap ends the run from inside the faulting operation.
#include "platform/internal/fault_report.h"
#include "platform/platform.h"

void platform_fp_setup()
{
    install_soft_x87_trap();
}

// The software x87 reports a fault where it happens, never later: nothing is pending.
void platform_fp_checkpoint() {}
