// The unmasked exceptions that arithmetic raised, numbered as the x87 numbers them
// (invalid 0x01, division by zero 0x04, overflow 0x08), from wherever the build computes:
// the software x87's sticky flags and the host's, for tests that run with the traps
// masked and compare what two computations raised. A host without floating-point
// exception flags (WebAssembly: <cfenv> names none) has only the software x87's.
#pragma once

#include <cfenv>

#include "softx87/softx87.h"

#if defined(FE_INVALID) && defined(FE_DIVBYZERO) && defined(FE_OVERFLOW)
#define DRAVOLIN_TEST_HOST_FLAGS 1
#else
#define DRAVOLIN_TEST_HOST_FLAGS 0
#endif

inline void clear_raised_faults()
{
    sx_flags = 0;
#if DRAVOLIN_TEST_HOST_FLAGS
    std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
#endif
}

inline unsigned raised_faults()
{
    unsigned faults = sx_flags & SX_UNMASKED;
#if DRAVOLIN_TEST_HOST_FLAGS
    const int host = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    if (host & FE_INVALID) faults |= SX_INVALID;
    if (host & FE_DIVBYZERO) faults |= SX_DIVIDE_BY_ZERO;
    if (host & FE_OVERFLOW) faults |= SX_OVERFLOW;
#endif
    return faults;
}
