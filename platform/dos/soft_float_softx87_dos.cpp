// The float and double operations that code built with no floating-point unit leaves to
// a library (libgcc's soft-float routines), for the DOS program's software path: each
// one as the x87 computes it, in the software x87, so the path runs no x87 instruction
// and gets the bits and the exceptions an x87 build gets. Part of the software instance
// only; the x87 instance computes these on the unit.
#include "softx87/softx87.h"

extern "C" {

// The kernel's inverse scaling: a float times a float, rounded once to float. The
// extended product of two floats is exact, so rounding it to float is that one rounding.
float __mulsf3(float a, float b)
{
    return sx_to_float(sx_from_float(a) * sx_from_float(b));
}

// The float's value as a double: exact.
double __extendsfdf2(float value)
{
    return sx_to_double(sx_from_float(value));
}

// a < b exactly when the result is negative. An ordered comparison, as the x87's fcom:
// a NaN raises invalid (and gives 1, false).
int __ltdf2(double a, double b)
{
    const SoftX87 x = sx_from_double(a);
    const SoftX87 y = sx_from_double(b);
    if (x < y) return -1;
    return x == y ? 0 : 1;
}

}  // extern "C"
