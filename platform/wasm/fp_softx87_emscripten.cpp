// Floating-point control for WebAssembly. Its arithmetic has one rounding mode, no
// exception flags and no traps (Emscripten's <fenv.h> defines no exception at all), so
// nothing here is set or read: every extended value and every float sum is computed by
// the software x87 (config/arithmetic.h chooses it wherever there is no x87), whose trap,
// connected by the driver to platform_fp_fault, ends the run from inside the faulting
// operation.
#include "platform/platform.h"

void platform_fp_setup() {}

// The software x87 reports a fault where it happens, never later: nothing is pending.
void platform_fp_checkpoint() {}
