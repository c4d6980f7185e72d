// Every instance of the kernel a build has, in one table, and what the tests that hold
// one instance against another share: the routine's type, and the first difference
// between two results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/arithmetic.h"
#include "kernel/complex_fft.h"
#include "kernel/complex_fft_sse2.h"
#include "kernel/complex_fft_variants.h"

struct KernelInstance {
    const char* name;
    TransformRoutine fft;
    bool program;   // complex_fft or one of the two it chooses between on 32-bit x86
    bool hardware;  // computes on the hardware x87
};

// complex_fft; on 32-bit x86 each of the two instances it chooses between, so that the
// one this processor does not pick is held to the same results; and the kernel over the
// software and (where long double is its format) the hardware x87.
const KernelInstance kKernelInstances[] = {
    {"complex_fft", complex_fft, true, DRAVOLIN_COMPUTES_ON_X87 == 1},
#if DRAVOLIN_KERNEL_SSE2_CLONE
    {"complex_fft_without_sse2", complex_fft_without_sse2, true, true},
    {"complex_fft_sse2", complex_fft_sse2, true, true},
#endif
    {"complex_fft_software_x87", complex_fft_software_x87, false, false},
    {"complex_fft_software_x87_separate", complex_fft_software_x87_separate, false, false},
#if DRAVOLIN_LONG_DOUBLE_IS_X87
    {"complex_fft_hardware_x87", complex_fft_hardware_x87, false, true},
#endif
};

// The instances the predicate keeps, in the table's order.
template <class Keep>
std::vector<KernelInstance> kernel_instances(Keep keep)
{
    std::vector<KernelInstance> kept;
    for (const KernelInstance& instance : kKernelInstances) {
        if (keep(instance)) kept.push_back(instance);
    }
    return kept;
}

// The program's own: complex_fft, and the two it chooses between where it chooses.
inline std::vector<KernelInstance> program_kernel_instances()
{
    return kernel_instances([](const KernelInstance& i) { return i.program; });
}

// The instances that compute what complex_fft computes by another route: on the other
// x87 than the program's, or (on 32-bit x86) with the float steps on another unit. Not
// complex_fft itself, and not its twin over the program's own x87.
inline std::vector<KernelInstance> other_kernel_instances()
{
    return kernel_instances([](const KernelInstance& i) {
        return i.fft != &complex_fft && (i.program || i.hardware != (DRAVOLIN_COMPUTES_ON_X87 == 1));
    });
}

// The first of components 0 .. 2n-1 whose bits differ, as text, or "" when none does.
// Two NaNs are equal whatever their signs and payloads: which NaN a butterfly passes on
// depends on the order of independent operations and on the unit a float step ran on,
// not on the arithmetic.
inline std::string first_difference(const ComplexSample* got, const ComplexSample* want, int n)
{
    for (unsigned c = 0; c < 2u * static_cast<unsigned>(n); ++c) {
        const float g = (c & 1u) ? got[c >> 1].im : got[c >> 1].re;
        const float w = (c & 1u) ? want[c >> 1].im : want[c >> 1].re;
        if (std::isnan(g) && std::isnan(w)) continue;
        if (std::memcmp(&g, &w, sizeof g) != 0) {
            return "first difference at component " + std::to_string(c) + ": " + std::to_string(g) + " against " +
                   std::to_string(w);
        }
    }
    return "";
}
