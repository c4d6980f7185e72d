// dravolin-check with an inexact x87 planted: the program's environment, then the unit's
// control word changed as the argument says, then the check as the program runs it. The
// seam of the check's tests: the program itself takes no argument and never does this.
//   check_planted precision-53 | precision-24 | round-down | round-up | round-to-zero
#include <cstring>

#include "check/check.h"
#include "check/x87_side.h"
#include "check/x87_unit.h"
#include "start/fp_setup.h"

int main(int argc, char** argv)
{
    run_fp_setup();
    if (argc != 2) return 64;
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
    return 64;
}
