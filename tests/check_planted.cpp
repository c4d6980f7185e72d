// dravolin-check with a fault planted: the argument says which, set where the outside
// world or a faulty x87 would set it, then the check as the program runs it. The seam of
// the check's tests: the program itself takes no argument and never does this.
//   check_planted precision-53 | precision-24 | round-down | round-up | round-to-zero
//       the x87's control word changed after the program's set-up, as an x87 that
//       ignored it would compute (builds that compute on the x87)
//   check_planted flush-to-zero | denormals-are-zero
//       MXCSR's bit set before the program's set-up, as a library's constructor or an
//       LD_PRELOAD one may leave it (x86)
//   check_planted software
//       nothing more: the fault is the software x87's own, planted at build time
//       (check_planted_software.cmake)
//   check_planted outside-fpe
//       a SIGFPE sent to the process during the first transform, as another program's
//       kill -FPE would be (POSIX builds that compute on the x87)
#include <csignal>
#include <cstdint>
#include <cstring>

#include "check/check.h"
#include "check/x87_side.h"
#include "check/x87_unit.h"
#include "config/arithmetic.h"
#include "platform/platform.h"
#include "start/program_start.h"

namespace {

#if DRAVOLIN_TARGET_HAS_X87
void set_mxcsr_bits(uint32_t bits)
{
    uint32_t mxcsr;
    __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
    mxcsr |= bits;
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
}
#endif

#if DRAVOLIN_COMPUTES_ON_X87
X87Side signalled_side;

// The unit's transform, after a SIGFPE raised once from outside the arithmetic.
int16_t transform_after_signal(ComplexSample* samples, int16_t n, int16_t direction, unsigned* flags)
{
    static bool sent = false;
    if (!sent) {
        sent = true;
        std::raise(SIGFPE);
    }
    return check_x87_side()->transform(samples, n, direction, flags);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 64;
#if DRAVOLIN_TARGET_HAS_X87
    if (std::strcmp(argv[1], "flush-to-zero") == 0) set_mxcsr_bits(0x8000);
    if (std::strcmp(argv[1], "denormals-are-zero") == 0) set_mxcsr_bits(0x0040);
#endif
    program_start("dravolin-check");
    if (std::strcmp(argv[1], "software") == 0 || std::strcmp(argv[1], "flush-to-zero") == 0 ||
        std::strcmp(argv[1], "denormals-are-zero") == 0) {
        return dravolin_check(check_x87_side());
    }
#if DRAVOLIN_COMPUTES_ON_X87
    if (std::strcmp(argv[1], "outside-fpe") == 0) {
        signalled_side = *check_x87_side();
        signalled_side.transform = transform_after_signal;
        return dravolin_check(&signalled_side);
    }
    struct Plant {
        const char* name;
        uint16_t clear;  // control word bits cleared, then
        uint16_t set;    // these set
    };
    // Precision control: bits 8-9 (00 24 bits, 10 53 bits, 11 64 bits); rounding control:
    // bits 10-11 (01 down, 10 up, 11 toward zero).
    const Plant plants[] = {
        {"precision-53", 0x0300, 0x0200}, {"precision-24", 0x0300, 0x0000}, {"round-down", 0x0C00, 0x0400},
        {"round-up", 0x0C00, 0x0800},     {"round-to-zero", 0x0C00, 0x0C00},
    };
    for (const Plant& plant : plants) {
        if (std::strcmp(argv[1], plant.name) == 0) {
            x87_set_control(static_cast<uint16_t>((x87_control() & ~plant.clear) | plant.set));
            return dravolin_check(check_x87_side());
        }
    }
#endif
    return 64;
}
