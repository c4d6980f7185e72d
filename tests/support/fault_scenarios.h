// The fault scenarios of the real environment, in one table: the death tests of
// fault_test run each in a forked child, and fault_case runs each as a whole program
// (for targets without death tests, WebAssembly), checked by check_fault_case.cmake.
// Each sets up the run's environment itself and ends with a checkpoint; it returns only
// when nothing unmasked was raised.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "extended/extended.h"
#include "kernel/complex_fft.h"
#include "platform/exit_status.h"
#include "platform/platform.h"
#include "start/fp_setup.h"

namespace fault_scenarios {

inline volatile int64_t zero_input = 0;  // volatile: the compiler must not fold the fault away
inline volatile double sink;

inline void kernel_overflows()
{
    run_fp_setup();
    ComplexSample x[4] = {{FLT_MAX, FLT_MAX}, {0, 0}, {FLT_MAX, FLT_MAX}, {0, 0}};
    complex_fft(x, 4, FFT_FORWARD);  // FLT_MAX + FLT_MAX overflows when it is stored
    platform_fp_checkpoint();
}

inline void kernel_meets_infinities()
{
    run_fp_setup();
    const float inf = INFINITY;
    ComplexSample x[4] = {{inf, 0}, {0, 0}, {inf, 0}, {0, 0}};
    complex_fft(x, 4, FFT_FORWARD);  // inf - inf is invalid
    platform_fp_checkpoint();
}

inline void extended_divides_by_zero()
{
    run_fp_setup();
    const Extended quotient = ext_from_int<Extended>(1) / ext_from_int<Extended>(zero_input);
    sink = ext_to_double(quotient);
    platform_fp_checkpoint();
}

constexpr char ANNOUNCEMENT[] = "Testing floating point instruction accuracy ...";

// The announcement without its line end, still in the console's buffer: the report must
// push it out first, exactly as it is.
inline void fault_with_output_pending()
{
    platform_console_write(ANNOUNCEMENT, std::strlen(ANNOUNCEMENT));
    kernel_overflows();
}

inline volatile double double_min = DBL_MIN;
inline volatile float float_denormal = FLT_MIN / 4;

inline void masked_kinds_only()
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

struct Scenario {
    const char* name;
    void (*run)();
    int status;          // the exit status: RUN_STATUS_FP_FAULT, or 0 when nothing faults
    const char* kind;    // the kind the report names; empty: no report
    const char* output;  // standard output, to the byte
};

inline const Scenario kScenarios[] = {
    {"kernel_overflows", kernel_overflows, RUN_STATUS_FP_FAULT, "overflow", ""},
    {"kernel_meets_infinities", kernel_meets_infinities, RUN_STATUS_FP_FAULT, "invalid operation", ""},
    {"extended_divides_by_zero", extended_divides_by_zero, RUN_STATUS_FP_FAULT, "division by zero", ""},
    {"fault_with_output_pending", fault_with_output_pending, RUN_STATUS_FP_FAULT, "overflow", ANNOUNCEMENT},
    {"masked_kinds_only", masked_kinds_only, 0, "", ""},
};

}  // namespace fault_scenarios
