// The real program with one change: the transform overflows in the third pair of the
// timed loop, or with the argument "accuracy" in the accuracy check's first transform.
// Run natively the hardware traps it; under an emulator that delivers no trap (qemu's
// user mode) only the checkpoint's reading of the flags stops the run, and where no flag
// is raised either (valgrind) the check of the values the run keeps. Every way the run
// must end with the overflow report. Test-only: the production program has no such
// transform.
#include <cfloat>
#include <cstring>

#include "driver/accuracy_check.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"

namespace {

int16_t faulting_points = SPEED_POINTS;
int faulting_call = 5;
int calls;

int16_t overflowing_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    if (n == faulting_points && ++calls == faulting_call) {
        // The forward sum of 1024 points of FLT_MAX overflows when it is stored as float.
        for (int16_t i = 0; i < n; ++i) x[i] = ComplexSample{FLT_MAX, FLT_MAX};
    }
    return complex_fft(x, n, direction);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "accuracy") == 0) {
        faulting_points = ACCURACY_POINTS;
        faulting_call = 1;
    }
    driver_transform = overflowing_transform;
    return dravolin_run();
}
