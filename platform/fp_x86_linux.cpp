// Floating-point control and fault trap for x86 Linux (x87 unit, and SSE where present).
#include <csignal>
#include <fenv.h>
#include <fpu_control.h>
#include <signal.h>

#include "platform/fault_report.h"
#include "platform/platform.h"

namespace {

const char* fault_kind(int code)
{
    switch (code) {
    case FPE_FLTINV: return "invalid operation";
    case FPE_FLTDIV: return "division by zero";
    case FPE_FLTOVF: return "overflow";
    case FPE_FLTUND: return "underflow";
    case FPE_FLTRES: return "inexact result";
    case FPE_INTDIV: return "integer division by zero";
    case FPE_INTOVF: return "integer overflow";
    default: return "unidentified";
    }
}

void on_fault(int, siginfo_t* info, void*)
{
    // The handler may run with the x87 exception still pending: clear it so that the
    // report's own code cannot trap again.
    __asm__ volatile("fnclex");
    platform_fault_report(fault_kind(info->si_code));
}

}  // namespace

void platform_fp_setup()
{
    struct sigaction action = {};
    action.sa_sigaction = on_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);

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

    // The same rounding and masks for SSE arithmetic (glibc sets MXCSR here too).
    fesetround(FE_TONEAREST);
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

void platform_fp_checkpoint()
{
    // A waiting instruction: raises any x87 fault deferred from the last operation.
    __asm__ volatile("fwait" ::: "memory");
}
