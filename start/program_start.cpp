// The program's name for the port layer, then the floating-point set-up.
#include "start/program_start.h"

#include "platform/platform.h"
#include "start/fp_setup.h"

void program_start(const char* name)
{
    platform_name_program(name);
    run_fp_setup();
}
