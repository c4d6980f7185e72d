// Connects the software x87's trap to the port layer's fault report.
#include "start/fp_setup.h"

#include "platform/platform.h"
#include "softx87/softx87.h"

static_assert(SX_INVALID == X87_FLAG_INVALID && SX_DIVIDE_BY_ZERO == X87_FLAG_DIVISION_BY_ZERO &&
                  SX_OVERFLOW == X87_FLAG_OVERFLOW,
              "the software x87 numbers its flags as the x87 does");

void run_fp_setup()
{
    platform_fp_setup();
    sx_flags = 0;
    sx_fault_handler = platform_fp_fault;
}
