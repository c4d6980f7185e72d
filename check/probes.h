// The probes: single operations with known x87 results, to say what an x87 that differs
// does differently.
#pragma once

#include <cstdint>

// What a probe does with its operands a and b (extended values).
enum ProbeOperation : uint8_t {
    PROBE_ADD,           // a + b
    PROBE_MULTIPLY,      // a * b
    PROBE_DIVIDE,        // a / b
    PROBE_SQUARE_ROOT,   // sqrt a
    PROBE_TO_FLOAT,      // a stored as a float: the result's bits in the low 32
    PROBE_TO_DOUBLE,     // a stored as a double: the result's 64 bits
    PROBE_STICKY,        // a / b, then 1 * 1 (exact): the first one's flags must stay
    PROBE_TANGENT_RANGE  // FPTAN of a (x87 only): the result 1 where in range, 0 where C2
};

// A probe's result: the value's bits (an extended value's sign and exponent word, and its
// significand or the stored value's bits) and the flags raised, numbered as the x87
// status word numbers them.
struct ProbeResult {
    uint16_t sign_exponent;
    uint64_t bits;
    unsigned flags;
};

// A float or double store's result: its bits, and the flags the store raised.
inline ProbeResult stored_float(float value, unsigned flags)
{
    uint32_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    return {0, bits, flags};
}

inline ProbeResult stored_double(double value, unsigned flags)
{
    uint64_t bits;
    __builtin_memcpy(&bits, &value, sizeof bits);
    return {0, bits, flags};
}

struct Probe {
    const char* name;  // what it shows, as the report names it
    ProbeOperation operation;
    uint16_t a_sign_exponent;
    uint64_t a_significand;
    uint16_t b_sign_exponent;
    uint64_t b_significand;
    ProbeResult expected;  // what every x87 gives, with exceptions masked
};

// The table, and its length.
extern const Probe PROBES[];
extern const int PROBE_COUNT;

// Whether a probe can run where there is no x87 (all but PROBE_TANGENT_RANGE).
bool probe_runs_in_software(const Probe& probe);

// A probe on the software x87, with its fault handler held off: what it gives.
ProbeResult probe_on_software(const Probe& probe);

bool probe_results_equal(const ProbeResult& a, const ProbeResult& b);

struct X87Side;

// What the probes found, given the first one that differs (-1: none), as the report's
// text after "Found: " (no line end at its end; lines of at most 72 characters, a
// further finding on a line "Found: " of its own): on the machine's x87, from a few more
// operations on it at the significand width found.
const char* probe_finding_on_x87(const X87Side* x87, int first_different);
const char* probe_finding_in_software(int first_different);
