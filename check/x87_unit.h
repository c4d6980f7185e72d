// The machine's x87 unit as the check reads it: its exception flags, its control word,
// FPTAN and the bits of its values. Only where the build computes on the x87
// (DRAVOLIN_COMPUTES_ON_X87, an x86 target).
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "softx87/softx87.h"

#if DRAVOLIN_COMPUTES_ON_X87

// Clears the unit's sticky exception flags (its status word's; SSE's are not the x87's).
void x87_clear_flags();

// The unit's sticky exception flags raised since the last clear, numbered as the status
// word numbers them (SX_INVALID ... SX_INEXACT).
unsigned x87_flags();

// The control word, and a new one loaded.
uint16_t x87_control();
void x87_set_control(uint16_t control);

// Masks every exception, keeping the precision and rounding control as they are, and
// clears the flags: the state a probe of one operation runs in. x87_probes_end reads the
// flags raised, clears them and loads the control word found.
uint16_t x87_probes_begin();
unsigned x87_probes_end(uint16_t control);

// FPTAN on theta: *ty, *tx as the unit leaves them (tx = 1 on a 387 and later). Returns
// false where the unit says theta is out of its range (C2 set, theta left as it was).
bool x87_fptan(long double theta, long double* ty, long double* tx);

// FLD of a float: the unit's own load, as the kernel loads its inputs.
long double x87_load_float(const float* in);

// a + b by FADD, and the status word's C1 after it (PROBE_C1's bit, 0x200): the
// direction the unit rounded in.
long double x87_add_with_c1(long double a, long double b, unsigned* c1);

// FST of value to a float or a double: the unit's own store, with nothing reloaded.
void x87_store_float(long double value, float* out);
void x87_store_double(long double value, double* out);

// Between the unit's values and the software x87's: the same ten bytes.
long double x87_of(SoftX87 value);
SoftX87 softx87_of(long double value);

#endif
