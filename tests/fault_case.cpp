// The fault cases as whole programs, for targets without death tests (WebAssembly): each
// run does one case, named by its argument, and check_fault_case.cmake reads its exit
// status, standard error and standard output.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/fp_setup.h"
#include "extended/extended.h"
#include "kernel/complex_fft.h"
#include "platform/platform.h"

namespace {

volatile int64_t zero_input = 0;  // volatile: the compiler must not fold the fault away
volatile double sink;

void kernel_overflows()
{
    run_fp_setup();
    ComplexSample x[4] = {{FLT_MAX, FLT_MAX}, {0, 0}, {FLT_MAX, FLT_MAX}, {0, 0}};
    complex_fft(x, 4, FFT_FORWARD);  // FLT_MAX + FLT_MAX overflows when it is stored
    platform_fp_checkpoint();
}

void kernel_meets_infinities()
{
    run_fp_setup();
    const float inf = INFINITY;
    ComplexSample x[4] = {{inf, 0}, {0, 0}, {inf, 0}, {0, 0}};
    complex_fft(x, 4, FFT_FORWARD);  // inf - inf is invalid
    platform_fp_checkpoint();
}

void extended_divides_by_zero()
{
    run_fp_setup();
    const Extended quotient = ext_from_int<Extended>(1) / ext_from_int<Extended>(zero_input);
    sink = ext_to_double(quotient);
    platform_fp_checkpoint();
}

// The announcement without its line end, still in the console's buffer: the report must
// push it out first, exactly as it is.
void fault_with_output_pending()
{
    const char announcement[] = "Testing floating point instruction accuracy ...";
    platform_console_write(announcement, std::strlen(announcement));
    kernel_overflows();
}

volatile double double_min = DBL_MIN;
volatile float float_denormal = FLT_MIN / 4;

void masked_kinds_only()
{
    run_fp_setup();
    Extended tiny = ext_from_double<Extended>(double_min);
    for (int i = 0; i < 4; ++i) tiny = tiny * tiny;  // 2^-16352: still normal
    const Extended under = tiny * ext_from_double<Extended>(0x1p-100);  // underflow, masked
    const Extended third = ext_from_int<Extended>(1) / ext_from_int<Extended>(zero_input + 3);  // inexact
    const Extended use = ext_from_float<Extended>(float_denormal) * ext_from_int<Extended>(2);  // denormal
    sink = ext_to_double(under) + ext_to_double(third) + ext_to_double(use);
    platform_fp_checkpoint();
}

struct FaultCase {
    const char* name;
    void (*run)();
};

const FaultCase kCases[] = {
    {"kernel_overflows", kernel_overflows},
    {"kernel_meets_infinities", kernel_meets_infinities},
    {"extended_divides_by_zero", extended_divides_by_zero},
    {"fault_with_output_pending", fault_with_output_pending},
    {"masked_kinds_only", masked_kinds_only},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 98;
    for (const FaultCase& c : kCases) {
        if (std::strcmp(c.name, argv[1]) == 0) {
            c.run();
            return 0;  // only where the case raised nothing unmasked
        }
    }
    return 99;  // no such case
}
