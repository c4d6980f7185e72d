// The program's entry: arguments are ignored, the run is all there is.
#include "driver/run.h"

int main()
{
    return dravolin_run();
}
