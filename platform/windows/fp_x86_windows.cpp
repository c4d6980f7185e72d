// Floating-point control and fault trap for Windows on x86-64: the x87 unit and SSE.
//
// _controlfp_s sets only the SSE masks there and refuses precision control, so both
// control registers are written directly. Faults arrive as structured exceptions; a
// vectored handler sees them first (under Wine too, where signal(SIGFPE) does not name
// the kind) and reads the kind from the saved registers.
#include <windows.h>

#include <cstdint>

#include "../internal/fault_report.h"
#include "stop_windows.h"
#include "../internal/sticky_flags_x86.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t X87_MASKS = 0x003F;      // IM DM ZM OM UM PM
constexpr uint16_t X87_PRECISION = 0x0300;  // 64-bit significand
constexpr uint16_t X87_ROUNDING = 0x0C00;   // 00: to nearest
constexpr uint16_t X87_KEEP_MASKED = 0x0032;  // DM UM PM
constexpr uint32_t SSE_FLAGS = 0x003F;
constexpr uint32_t SSE_MASKS = 0x1F80;      // IM DM ZM OM UM PM, 7 bits up
constexpr uint32_t SSE_ROUNDING = 0x6000;
constexpr uint32_t SSE_KEEP_MASKED = 0x1900;  // DM UM PM
constexpr uint32_t SSE_FLUSH = 0x8040;        // flush to zero, denormals are zero: off
constexpr uint32_t STATUS_MULTIPLE_FAULTS = 0xC00002B4;
constexpr uint32_t STATUS_MULTIPLE_TRAPS = 0xC00002B5;

// Exceptions raised and unmasked: x87 status against its control word, MXCSR flags
// against its masks, numbered as the x87 numbers them (X87_FLAG_...).
unsigned unmasked_raised(const CONTEXT* context)
{
    const XMM_SAVE_AREA32& saved = context->FltSave;
    const unsigned x87 = saved.StatusWord & ~saved.ControlWord & 0x3Fu;
    const unsigned sse = context->MxCsr & ~(context->MxCsr >> 7) & SSE_FLAGS;
    return x87 | sse;
}

LONG CALLBACK on_exception(EXCEPTION_POINTERS* info)
{
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    unsigned named = 0;  // the kind the code names, as an x87 flag
    switch (code) {
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_STACK_CHECK: named = X87_FLAG_INVALID; break;
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: named = X87_FLAG_DIVISION_BY_ZERO; break;
    case EXCEPTION_FLT_OVERFLOW: named = X87_FLAG_OVERFLOW; break;
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case STATUS_MULTIPLE_FAULTS:
    case STATUS_MULTIPLE_TRAPS: break;
    default: return EXCEPTION_CONTINUE_SEARCH;  // not a floating-point fault
    }
    // A fault of the arithmetic leaves its flag in the saved status word or MXCSR. With
    // none there, nothing here raised it: Wine delivers a SIGFPE that another process
    // sent as an invalid operation. That is a request to stop, as on Linux.
    const unsigned saved = unmasked_raised(info->ContextRecord);
    if (saved == 0) {
        windows_stop_request_outside_fpe(code);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    // The saved registers say which exception it was when the code does not.
    const unsigned raised = named | saved;
    __asm__ volatile("fnclex");  // or the report's own x87 code would trap again
    platform_fault_report(platform_fault_kind_of_flags(raised));
}

}  // namespace

void platform_fp_setup()
{
    AddVectoredExceptionHandler(1, on_exception);

    // Stale sticky flags would trap at the first waiting instruction once unmasked.
    __asm__ volatile("fnclex");
    uint16_t cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<uint16_t>((cw & ~(X87_MASKS | X87_PRECISION | X87_ROUNDING)) | X87_PRECISION |
                               X87_KEEP_MASKED);
    __asm__ volatile("fldcw %0" : : "m"(cw));

    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr = (mxcsr & ~(SSE_FLAGS | SSE_MASKS | SSE_ROUNDING | SSE_FLUSH)) | SSE_KEEP_MASKED;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}

void platform_fp_checkpoint()
{
    x86_checkpoint();
}
