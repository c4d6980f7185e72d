// The real program with one change: the transform overflows in the third pair of the
// timed loop. Run natively the hardware traps it; under an emulator that delivers no
// trap (qemu's user mode) only the checkpoint's reading of the flags stops the run.
// Either way the run must end with the overflow report. Test-only: the production
// program has no such transform.
#include <cfloat>

#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"

namespace {

int timed_transforms;

int16_t overflowing_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    if (n == SPEED_POINTS && ++timed_transforms == 5) {
        // The forward sum of 1024 points of FLT_MAX overflows when it is stored as float.
        for (int16_t i = 0; i < n; ++i) x[i] = ComplexSample{FLT_MAX, FLT_MAX};
    }
    return complex_fft(x, n, direction);
}

}  // namespace

int main()
{
    driver_transform = overflowing_transform;
    return dravolin_run();
}
