// The check's x87 side: what it asks of the machine's x87 unit, as a table of functions, so
// that a DOS program can hold them in its x87 instance while the check itself runs in the
// software instance, which has no x87 instruction (platform/dos/executables.cmake).
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"
#include "probes.h"
#include "softx87/softx87.h"

struct X87Side {
    // complex_fft on the unit, as the program runs it, followed by the program's
    // checkpoint; *flags gets the exception flags it raised (numbered as SX_INVALID ...).
    int16_t (*transform)(ComplexSample* samples, int16_t n, int16_t direction, unsigned* flags);
    // A probe on the unit as it is set, every exception masked for the one operation.
    ProbeResult (*probe)(const Probe* probe);
    // FPTAN on theta, every exception masked: *ty and *tx as the unit leaves them; false
    // where theta is out of its range (C2).
    bool (*fptan)(SoftX87 theta, SoftX87* ty, SoftX87* tx);
    // The unit's control word, as the program's set-up left it.
    uint16_t (*control)();
    // The flags a transform's are compared by: all six, or fewer where the kernel on the
    // unit does a float step on the x87 that the software kernel leaves to the host.
    unsigned compared_flags;
};

// This build's x87 side: null where the build does not compute on the x87 (then the
// check holds the software x87 to the built-in hashes).
const X87Side* check_x87_side();
