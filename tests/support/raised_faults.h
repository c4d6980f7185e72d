// The unmasked exceptions that arithmetic raised, numbered as the x87 numbers them
// (invalid 0x01, division by zero 0x04, overflow 0x08), from wherever the build computes:
// the software x87's sticky flags and the host's, for tests that run with the traps
// masked and compare what two computations raised.
#pragma once

#include <cfenv>

#include "softx87/softx87.h"

inline void clear_raised_faults()
{
    sx_flags = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
}

inline unsigned raised_faults()
{
    const int host = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    unsigned faults = sx_flags & SX_UNMASKED;
    if (host & FE_INVALID) faults |= SX_INVALID;
    if (host & FE_DIVBYZERO) faults |= SX_DIVIDE_BY_ZERO;
    if (host & FE_OVERFLOW) faults |= SX_OVERFLOW;
    return faults;
}
