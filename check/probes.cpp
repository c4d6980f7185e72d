// The probes: single operations with known x87 results.
#include "probes.h"

#include "config/arithmetic.h"
#include "softx87/softx87.h"

namespace {

constexpr uint64_t TOP = 0x8000000000000000u;  // the integer bit alone: a power of two
constexpr uint16_t ONE = 0x3FFF;               // the biased exponent of 1

constexpr unsigned IE = SX_INVALID, DE = SX_DENORMAL, ZE = SX_DIVIDE_BY_ZERO, OE = SX_OVERFLOW, UE = SX_UNDERFLOW,
                   PE = SX_INEXACT;

}  // namespace

// Each expected result is what the x87 gives with every exception masked, in round to
// nearest with a 64-bit significand. Each entry names its id: the table's order is the
// report's alone.
const Probe PROBES[] = {
    // The significand's width, as the precision control sets it.
    {PROBE_WIDTH_64, "1 + 2^-63 (64-bit significand)", PROBE_ADD, ONE, TOP, ONE - 63, TOP, {ONE, TOP | 1u, 0}},
    {PROBE_WIDTH_53, "1 + 2^-52 (53-bit significand)", PROBE_ADD, ONE, TOP, ONE - 52, TOP, {ONE, TOP | (1u << 11), 0}},
    {PROBE_WIDTH_24, "1 + 2^-23 (24-bit significand)", PROBE_ADD, ONE, TOP, ONE - 23, TOP, {ONE, TOP | (1ull << 40), 0}},
    // Round to nearest, ties to even; each side of a half.
    {PROBE_TIE_TO_EVEN, "1 + 2^-64, a tie, to even", PROBE_ADD, ONE, TOP, ONE - 64, TOP, {ONE, TOP, PE}},
    {PROBE_TIE_TO_EVEN_ODD, "(1 + 2^-63) + 2^-64, a tie, to even", PROBE_ADD, ONE, TOP | 1u, ONE - 64, TOP, {ONE, TOP | 2u, PE}},
    {PROBE_NEAREST_UP, "1 + 3 * 2^-65, to nearest", PROBE_ADD, ONE, TOP, ONE - 64, 0xC000000000000000u, {ONE, TOP | 1u, PE}},
    {PROBE_NEAREST_UP_NEGATIVE, "-1 - 3 * 2^-65, to nearest", PROBE_ADD, 0x8000 | ONE, TOP, 0x8000 | (ONE - 64), 0xC000000000000000u,
     {0x8000 | ONE, TOP | 1u, PE}},
    {PROBE_NEAREST_DOWN, "1 + 2^-65, to nearest", PROBE_ADD, ONE, TOP, ONE - 65, TOP, {ONE, TOP, PE}},
    {PROBE_NEAREST_DOWN_NEGATIVE, "-1 - 2^-65, to nearest", PROBE_ADD, 0x8000 | ONE, TOP, 0x8000 | (ONE - 65), TOP, {0x8000 | ONE, TOP, PE}},
    {PROBE_PRODUCT_TIE, "(1 + 2^-32)^2, a tie, to even", PROBE_MULTIPLY, ONE, TOP | (1ull << 31), ONE, TOP | (1ull << 31),
     {ONE, TOP | (1ull << 32), PE}},
    {PROBE_PRODUCT_STICKY, "(1 + 2^-63)(1.5 + 2^-63), past a tie", PROBE_MULTIPLY, ONE, TOP | 1u, ONE,
     0xC000000000000001u, {ONE, 0xC000000000000003u, PE}},
    {PROBE_PRODUCTS_STICKY, "that product twice, summed", PROBE_PRODUCTS, ONE, TOP | 1u, ONE, 0xC000000000000001u,
     {ONE + 1, 0xC000000000000003u, PE}},
    // FDIV and FSQRT.
    {PROBE_THIRD, "1 / 3", PROBE_DIVIDE, ONE, TOP, ONE + 1, 0xC000000000000000u, {ONE - 2, 0xAAAAAAAAAAAAAAABu, PE}},
    {PROBE_FDIV_FLAW, "4195835 / 3145727", PROBE_DIVIDE, ONE + 22, 0x40067Bull << 41, ONE + 21, 0x2FFFFFull << 42,
     {ONE, 0xAABBF6393FCBDBFFu, PE}},
    {PROBE_SQRT_2, "sqrt 2", PROBE_SQUARE_ROOT, ONE + 1, TOP, 0, 0, {ONE, 0xB504F333F9DE6484u, PE}},
    {PROBE_SQRT_3, "sqrt 3", PROBE_SQUARE_ROOT, ONE + 1, 0xC000000000000000u, 0, 0, {ONE, 0xDDB3D742C265539Eu, PE}},
    // Invalid and division by zero, masked: the default NaN and infinity.
    {PROBE_INVALID, "0 / 0, invalid", PROBE_DIVIDE, 0, 0, 0, 0, {0xFFFF, 0xC000000000000000u, IE}},
    {PROBE_ZERO_DIVIDE, "1 / 0, division by zero", PROBE_DIVIDE, ONE, TOP, 0, 0, {0x7FFF, TOP, ZE}},
    // Stores: their rounding, overflow to infinity, tininess and subnormals.
    {PROBE_FLOAT_TIE, "float of 1 + 2^-24, a tie, to even", PROBE_TO_FLOAT, ONE, TOP | (1ull << 39), 0, 0, {0, 0x3F800000u, PE}},
    {PROBE_FLOAT_ROUNDS, "float of 1 + 3 * 2^-25", PROBE_TO_FLOAT, ONE, TOP | (3ull << 38), 0, 0, {0, 0x3F800001u, PE}},
    {PROBE_FLOAT_CARRY, "float of 2 - 2^-25, carried into the exponent", PROBE_TO_FLOAT, ONE, 0xFFFFFFC000000000u, 0,
     0, {0, 0x40000000u, PE}},
    {PROBE_FLOAT_OVERFLOW, "float of 2^128, overflow", PROBE_TO_FLOAT, ONE + 128, TOP, 0, 0, {0, 0x7F800000u, OE | PE}},
    {PROBE_FLOAT_TINY, "float of 1.5 * 2^-149, tiny", PROBE_TO_FLOAT, ONE - 149, 0xC000000000000000u, 0, 0, {0, 2u, UE | PE}},
    {PROBE_FLOAT_EXACT_SUBNORMAL, "float of 2^-149, exact", PROBE_TO_FLOAT, ONE - 149, TOP, 0, 0, {0, 1u, 0}},
    {PROBE_FLOAT_TINY_TILL_ROUNDED, "float of (1 - 2^-25) * 2^-126, tiny till rounded", PROBE_TO_FLOAT, ONE - 127, 0xFFFFFF8000000000u, 0, 0,
     {0, 0x00800000u, PE}},
    {PROBE_DOUBLE_TIE, "double of 1 + 2^-53, a tie, to even", PROBE_TO_DOUBLE, ONE, TOP | (1u << 10), 0, 0,
     {0, 0x3FF0000000000000u, PE}},
    {PROBE_DOUBLE_OVERFLOW, "double of 2^1024, overflow", PROBE_TO_DOUBLE, ONE + 1024, TOP, 0, 0, {0, 0x7FF0000000000000u, OE | PE}},
    {PROBE_DOUBLE_TINY, "double of 1.5 * 2^-1074, tiny", PROBE_TO_DOUBLE, ONE - 1074, 0xC000000000000000u, 0, 0, {0, 2u, UE | PE}},
    // Loads: a subnormal float is a denormal operand.
    {PROBE_FLOAT_LOAD_SUBNORMAL, "2^-149 loaded from a float, a denormal operand", PROBE_FROM_FLOAT, 0, 1u, 0, 0,
     {ONE - 149, TOP, DE}},
    // Denormal operands and results.
    {PROBE_DENORMAL_OPERAND, "2^-16445 * 2, a denormal operand", PROBE_MULTIPLY, 0, 1u, ONE + 1, TOP, {0, 2u, DE}},
    {PROBE_DENORMAL_RESULT, "2^-16382 / 3, a denormal result", PROBE_DIVIDE, 1, TOP, ONE + 1, 0xC000000000000000u,
     {0, 0x2AAAAAAAAAAAAAABu, UE | PE}},
    // The sticky flags: an exact operation leaves inexact raised.
    {PROBE_STICKY_INEXACT, "1 / 3, then 1 * 1: inexact stays", PROBE_STICKY, ONE, TOP, ONE + 1, 0xC000000000000000u, {ONE, TOP, PE}},
    // C1 after a rounding: set where the result was rounded up (x87 only).
    {PROBE_ROUNDS_UP_C1, "1 + 3 * 2^-65, rounded up: C1", PROBE_ROUNDING_C1, ONE, TOP, ONE - 64, 0xC000000000000000u,
     {ONE, TOP | 1u, PE | PROBE_C1}},
    // FPTAN's range: |theta| < 2^63.
    {PROBE_FPTAN_IN_RANGE, "FPTAN of 2^62, in range", PROBE_TANGENT_RANGE, ONE + 62, TOP, 0, 0, {0, 1u, 0}},
    {PROBE_FPTAN_OUT_OF_RANGE, "FPTAN of 2^63, out of range", PROBE_TANGENT_RANGE, ONE + 63, TOP, 0, 0, {0, 0, 0}},
};
const int PROBE_COUNT = sizeof PROBES / sizeof PROBES[0];

static_assert(sizeof PROBES / sizeof PROBES[0] == PROBE_IDS, "one probe for each id");

const Probe& probe_of(ProbeId id)
{
    for (const Probe& probe : PROBES) {
        if (probe.id == id) return probe;
    }
    __builtin_trap();  // every id has its probe: a table without one is a build's fault
}

bool probe_runs_in_software(const Probe& probe)
{
    return probe.operation != PROBE_TANGENT_RANGE && probe.operation != PROBE_ROUNDING_C1;
}

bool probe_results_equal(const ProbeResult& a, const ProbeResult& b)
{
    return a.sign_exponent == b.sign_exponent && a.bits == b.bits && a.flags == b.flags;
}

ProbeResult probe_on_software(const Probe* probe)
{
    const SxFaultHandler handler = sx_fault_handler;
    const unsigned flags_before = sx_flags;
    sx_fault_handler = nullptr;
    sx_flags = 0;
    const SoftX87 a = sx_from_bits(probe->a_sign_exponent, probe->a_significand);
    const SoftX87 b = sx_from_bits(probe->b_sign_exponent, probe->b_significand);
    SoftX87 r = a;
    ProbeResult result = {0, 0, 0};
    bool stored = false;
    switch (probe->operation) {
    case PROBE_ADD: r = a + b; break;
    case PROBE_MULTIPLY: r = a * b; break;
    case PROBE_DIVIDE: r = a / b; break;
    case PROBE_SQUARE_ROOT: r = sx_sqrt(a); break;
    case PROBE_STICKY: r = a / b; r = sx_from_int16(1) * sx_from_int16(1); break;
    case PROBE_PRODUCTS: r = sx_sum_of_products(a, b, a, b); break;
    case PROBE_TO_FLOAT: result = stored_float(sx_to_float(a), 0); stored = true; break;
    case PROBE_TO_DOUBLE: result = stored_double(sx_to_double(a), 0); stored = true; break;
    case PROBE_FROM_FLOAT: r = sx_from_float(bits_float(static_cast<uint32_t>(probe->a_significand))); break;
    case PROBE_ROUNDING_C1: case PROBE_TANGENT_RANGE: break;
    }
    if (!stored) result = {r.sign_exponent, r.significand, 0};
    result.flags = sx_flags & 0x3Fu;
    sx_flags = flags_before;
    sx_fault_handler = handler;
    return result;
}
