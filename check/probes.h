// The probes: single operations with known x87 results, each run on the machine's x87
// and on the software x87 and held to that result.
#pragma once

#include <cstdint>

#include "softx87/bits.h"

// What a probe does with its operands a and b (extended values).
enum ProbeOperation : uint8_t {
    PROBE_ADD,           // a + b
    PROBE_MULTIPLY,      // a * b
    PROBE_DIVIDE,        // a / b
    PROBE_SQUARE_ROOT,   // sqrt a
    PROBE_TO_FLOAT,      // a stored as a float: the result's bits in the low 32
    PROBE_TO_DOUBLE,     // a stored as a double: the result's 64 bits
    PROBE_FROM_FLOAT,    // the float whose bits are a's significand's low 32, loaded
    PROBE_STICKY,        // a / b, then 1 * 1 (exact): the first one's flags must stay
    PROBE_PRODUCTS,      // a * b + a * b, each product rounded, as the butterflies' sums of
                         // products are (sx_sum_of_products)
    PROBE_ROUNDING_C1,   // a + b, with C1 after it as PROBE_C1 among the flags (x87 only)
    PROBE_TANGENT_RANGE  // FPTAN of a (x87 only): the result 1 where in range, 0 where C2
};

// The status word's C1 after an operation, among a PROBE_ROUNDING_C1 probe's flags: set
// where the operation rounded up, in magnitude.
constexpr unsigned PROBE_C1 = 0x200;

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
    return {0, float_bits(value), flags};
}

inline ProbeResult stored_double(double value, unsigned flags)
{
    return {0, double_bits(value), flags};
}

// The probes by what each shows: the findings ask for them by these names, whatever
// their order in the table.
enum ProbeId : uint8_t {
    PROBE_WIDTH_64,
    PROBE_WIDTH_53,
    PROBE_WIDTH_24,
    PROBE_TIE_TO_EVEN,
    PROBE_TIE_TO_EVEN_ODD,
    PROBE_NEAREST_UP,
    PROBE_NEAREST_UP_NEGATIVE,
    PROBE_NEAREST_DOWN,
    PROBE_NEAREST_DOWN_NEGATIVE,
    PROBE_PRODUCT_TIE,
    PROBE_PRODUCT_STICKY,
    PROBE_PRODUCTS_STICKY,
    PROBE_THIRD,
    PROBE_FDIV_FLAW,
    PROBE_SQRT_2,
    PROBE_SQRT_3,
    PROBE_INVALID,
    PROBE_ZERO_DIVIDE,
    PROBE_FLOAT_TIE,
    PROBE_FLOAT_ROUNDS,
    PROBE_FLOAT_CARRY,
    PROBE_FLOAT_OVERFLOW,
    PROBE_FLOAT_TINY,
    PROBE_FLOAT_EXACT_SUBNORMAL,
    PROBE_FLOAT_TINY_TILL_ROUNDED,
    PROBE_DOUBLE_TIE,
    PROBE_DOUBLE_OVERFLOW,
    PROBE_DOUBLE_TINY,
    PROBE_FLOAT_LOAD_SUBNORMAL,
    PROBE_DENORMAL_OPERAND,
    PROBE_DENORMAL_RESULT,
    PROBE_STICKY_INEXACT,
    PROBE_ROUNDS_UP_C1,
    PROBE_FPTAN_IN_RANGE,
    PROBE_FPTAN_OUT_OF_RANGE,
    PROBE_IDS
};

struct Probe {
    ProbeId id;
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

// The probe of that id (every id has one).
const Probe& probe_of(ProbeId id);

// Whether a probe can run where there is no x87 (all but PROBE_ROUNDING_C1 and
// PROBE_TANGENT_RANGE).
bool probe_runs_in_software(const Probe& probe);

// A probe on the software x87, with its fault handler held off: what it gives.
ProbeResult probe_on_software(const Probe* probe);

bool probe_results_equal(const ProbeResult& a, const ProbeResult& b);
