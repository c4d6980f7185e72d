// The machine's x87 unit as the check reads it.
#include "x87_unit.h"

#if DRAVOLIN_COMPUTES_ON_X87

#include <cstring>

namespace {

// In the status word these six bits are the exception flags and in the control word the exception
// masks, at the same positions, so one constant serves both.
constexpr unsigned FLAG_BITS = 0x3Fu;

}  // namespace

void x87_clear_flags()
{
    __asm__ volatile("fnclex" ::: "memory");
}

unsigned x87_flags()
{
    uint16_t status;
    __asm__ volatile("fnstsw %0" : "=am"(status) : : "memory");
    return status & FLAG_BITS;
}

uint16_t x87_control()
{
    uint16_t control;
    __asm__ volatile("fnstcw %0" : "=m"(control) : : "memory");
    return control;
}

void x87_set_control(uint16_t control)
{
    __asm__ volatile("fldcw %0" : : "m"(control) : "memory");
}

// Clearing comes first, in the no-wait form, so that no pending exception faults when the control
// word is loaded. Precision and rounding stay as set; the returned word must go to x87_probes_end.
uint16_t x87_probes_begin()
{
    const uint16_t control = x87_control();
    __asm__ volatile("fnclex" ::: "memory");
    x87_set_control(static_cast<uint16_t>(control | FLAG_BITS));
    return control;
}

unsigned x87_probes_end(uint16_t control)
{
    uint16_t status;
    // The flags are cleared before the old control word returns: one left raised would fault at
    // the next waiting x87 instruction if its exception is unmasked again.
    __asm__ volatile("fwait\n\tfnstsw %0\n\tfnclex" : "=am"(status) : : "memory");
    x87_set_control(control);
    return status & FLAG_BITS;
}

bool x87_fptan(long double theta, long double* ty, long double* tx)
{
    long double y, x;
    uint16_t status;
    // Out of range FPTAN sets C2 and pushes nothing: a copy of theta keeps the stack as
    // the asm's two outputs say.
    __asm__ volatile("fptan\n\t"
                     "fnstsw %%ax\n\t"
                     "testw $0x0400, %%ax\n\t"
                     "jz 1f\n\t"
                     "fld %%st(0)\n"
                     "1:"
                     : "=t"(x), "=u"(y), "=a"(status)
                     : "0"(theta));
    // For 2^63 C2 is set, and both outputs are theta itself.
    if (status & 0x0400u) {
        *ty = x;
        *tx = x;
        return false;
    }
    *ty = y;
    *tx = x;
    return true;
}

long double x87_load_float(const float* in)
{
    long double value;
    __asm__ volatile("flds %1" : "=t"(value) : "m"(*in));
    return value;
}

long double x87_add_with_c1(long double a, long double b, unsigned* c1)
{
    long double sum;
    uint16_t status;
    // One asm for both instructions, so that no other x87 instruction can change C1 before it is
    // read.
    __asm__ volatile("fadd %%st(1), %%st\n\t"
                     "fnstsw %%ax"
                     : "=t"(sum), "=a"(status)
                     : "0"(a), "u"(b));
    *c1 = status & 0x0200u;
    return sum;
}

void x87_store_float(long double value, float* out)
{
    // The store rounds to 24 bits and raises the flags; it also pops the value, hence the st
    // clobber.
    __asm__ volatile("fstps %0" : "=m"(*out) : "t"(value) : "st");
}

void x87_store_double(long double value, double* out)
{
    __asm__ volatile("fstpl %0" : "=m"(*out) : "t"(value) : "st");
}

long double x87_of(SoftX87 value)
{
    // Bytes 0 to 7 hold the significand and 8 to 9 the sign and exponent: 1 is 0x8000000000000000
    // with 0x3FFF.
    long double x = 0;
    std::memcpy(&x, &value.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &value.sign_exponent, 2);
    return x;
}

SoftX87 softx87_of(long double value)
{
    SoftX87 s;
    std::memcpy(&s.significand, &value, 8);
    std::memcpy(&s.sign_exponent, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
    return s;
}

#endif
