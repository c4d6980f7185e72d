// dravolin-check's entry: arguments are ignored, the check is all there is.
#include "check/check.h"
#include "driver/fp_setup.h"

int main()
{
    run_fp_setup();
    return dravolin_check();
}
