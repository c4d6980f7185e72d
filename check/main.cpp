// dravolin-check's entry: arguments are ignored, the check is all there is. Where the
// build computes on the x87 the check holds it to the software x87; elsewhere it holds the
// software x87 to the built-in hashes.
#include "check/check.h"
#include "driver/fp_setup.h"
#include "platform/platform.h"
#include "x87_side.h"

int main()
{
    platform_program_name = "dravolin-check";  // in the port layer's messages too
    run_fp_setup();
    return dravolin_check(check_x87_side());
}
