// The probes: single operations with known x87 results, and what their differences say.
#include "probes.h"

#include <cstddef>

#include "x87_side.h"
#include "config/arithmetic.h"
#include "softx87/softx87.h"

namespace {

constexpr uint64_t TOP = 0x8000000000000000u;  // the integer bit alone: a power of two
constexpr uint16_t ONE = 0x3FFF;               // the biased exponent of 1

constexpr unsigned DE = SX_DENORMAL, OE = SX_OVERFLOW, UE = SX_UNDERFLOW, PE = SX_INEXACT;

}  // namespace

// Each expected result is what the x87 gives with every exception masked, in round to
// nearest with a 64-bit significand. The findings read the first four and the FDIV one
// by their places (the indices below the table).
const Probe PROBES[] = {
    // The significand's width, as the precision control sets it.
    {"1 + 2^-63 (64-bit significand)", PROBE_ADD, ONE, TOP, ONE - 63, TOP, {ONE, TOP | 1u, 0}},
    {"1 + 2^-52 (53-bit significand)", PROBE_ADD, ONE, TOP, ONE - 52, TOP, {ONE, TOP | (1u << 11), 0}},
    {"1 + 2^-23 (24-bit significand)", PROBE_ADD, ONE, TOP, ONE - 23, TOP, {ONE, TOP | (1ull << 40), 0}},
    // Round to nearest, ties to even; each side of a half.
    {"1 + 2^-64, a tie, to even", PROBE_ADD, ONE, TOP, ONE - 64, TOP, {ONE, TOP, PE}},
    {"(1 + 2^-63) + 2^-64, a tie, to even", PROBE_ADD, ONE, TOP | 1u, ONE - 64, TOP, {ONE, TOP | 2u, PE}},
    {"1 + 3 * 2^-65, to nearest", PROBE_ADD, ONE, TOP, ONE - 64, 0xC000000000000000u, {ONE, TOP | 1u, PE}},
    {"-1 - 3 * 2^-65, to nearest", PROBE_ADD, 0x8000 | ONE, TOP, 0x8000 | (ONE - 64), 0xC000000000000000u,
     {0x8000 | ONE, TOP | 1u, PE}},
    {"1 + 2^-65, to nearest", PROBE_ADD, ONE, TOP, ONE - 65, TOP, {ONE, TOP, PE}},
    {"-1 - 2^-65, to nearest", PROBE_ADD, 0x8000 | ONE, TOP, 0x8000 | (ONE - 65), TOP, {0x8000 | ONE, TOP, PE}},
    {"(1 + 2^-32)^2, a tie, to even", PROBE_MULTIPLY, ONE, TOP | (1ull << 31), ONE, TOP | (1ull << 31),
     {ONE, TOP | (1ull << 32), PE}},
    // FDIV and FSQRT.
    {"1 / 3", PROBE_DIVIDE, ONE, TOP, ONE + 1, 0xC000000000000000u, {ONE - 2, 0xAAAAAAAAAAAAAAABu, PE}},
    {"4195835 / 3145727", PROBE_DIVIDE, ONE + 22, 0x40067Bull << 41, ONE + 21, 0x2FFFFFull << 42,
     {ONE, 0xAABBF6393FCBDBFFu, PE}},
    {"sqrt 2", PROBE_SQUARE_ROOT, ONE + 1, TOP, 0, 0, {ONE, 0xB504F333F9DE6484u, PE}},
    {"sqrt 3", PROBE_SQUARE_ROOT, ONE + 1, 0xC000000000000000u, 0, 0, {ONE, 0xDDB3D742C265539Eu, PE}},
    // Stores: their rounding, overflow to infinity, tininess and subnormals.
    {"float of 1 + 2^-24, a tie, to even", PROBE_TO_FLOAT, ONE, TOP | (1ull << 39), 0, 0, {0, 0x3F800000u, PE}},
    {"float of 1 + 3 * 2^-25", PROBE_TO_FLOAT, ONE, TOP | (3ull << 38), 0, 0, {0, 0x3F800001u, PE}},
    {"float of 2^128, overflow", PROBE_TO_FLOAT, ONE + 128, TOP, 0, 0, {0, 0x7F800000u, OE | PE}},
    {"float of 1.5 * 2^-149, tiny", PROBE_TO_FLOAT, ONE - 149, 0xC000000000000000u, 0, 0, {0, 2u, UE | PE}},
    {"float of 2^-149, exact", PROBE_TO_FLOAT, ONE - 149, TOP, 0, 0, {0, 1u, 0}},
    {"float of (1 - 2^-25) * 2^-126, tiny till rounded", PROBE_TO_FLOAT, ONE - 127, 0xFFFFFF8000000000u, 0, 0,
     {0, 0x00800000u, PE}},
    {"double of 1 + 2^-53, a tie, to even", PROBE_TO_DOUBLE, ONE, TOP | (1u << 10), 0, 0,
     {0, 0x3FF0000000000000u, PE}},
    {"double of 2^1024, overflow", PROBE_TO_DOUBLE, ONE + 1024, TOP, 0, 0, {0, 0x7FF0000000000000u, OE | PE}},
    {"double of 1.5 * 2^-1074, tiny", PROBE_TO_DOUBLE, ONE - 1074, 0xC000000000000000u, 0, 0, {0, 2u, UE | PE}},
    // Denormal operands and results.
    {"2^-16445 * 2, a denormal operand", PROBE_MULTIPLY, 0, 1u, ONE + 1, TOP, {0, 2u, DE}},
    {"2^-16382 / 3, a denormal result", PROBE_DIVIDE, 1, TOP, ONE + 1, 0xC000000000000000u,
     {0, 0x2AAAAAAAAAAAAAABu, UE | PE}},
    // The sticky flags: an exact operation leaves inexact raised.
    {"1 / 3, then 1 * 1: inexact stays", PROBE_STICKY, ONE, TOP, ONE + 1, 0xC000000000000000u, {ONE, TOP, PE}},
    // FPTAN's range: |theta| < 2^63.
    {"FPTAN of 2^62, in range", PROBE_TANGENT_RANGE, ONE + 62, TOP, 0, 0, {0, 1u, 0}},
    {"FPTAN of 2^63, out of range", PROBE_TANGENT_RANGE, ONE + 63, TOP, 0, 0, {0, 0, 0}},
};
const int PROBE_COUNT = sizeof PROBES / sizeof PROBES[0];

namespace {

constexpr int WIDTH_64 = 0, WIDTH_53 = 1, WIDTH_24 = 2;  // 1 + 2^-63, 1 + 2^-52, 1 + 2^-23
constexpr int ROUNDS_A_TIE = 3;                          // 1 + 2^-64: inexact
constexpr int FDIV_FLAW = 11;                            // 4195835 / 3145727

}  // namespace

bool probe_runs_in_software(const Probe& probe)
{
    return probe.operation != PROBE_TANGENT_RANGE;
}

bool probe_results_equal(const ProbeResult& a, const ProbeResult& b)
{
    return a.sign_exponent == b.sign_exponent && a.bits == b.bits && a.flags == b.flags;
}

ProbeResult probe_on_software(const Probe& probe)
{
    const SxFaultHandler handler = sx_fault_handler;
    const unsigned flags_before = sx_flags;
    sx_fault_handler = nullptr;
    sx_flags = 0;
    const SoftX87 a = sx_from_bits(probe.a_sign_exponent, probe.a_significand);
    const SoftX87 b = sx_from_bits(probe.b_sign_exponent, probe.b_significand);
    SoftX87 r = a;
    ProbeResult result = {0, 0, 0};
    bool stored = false;
    switch (probe.operation) {
    case PROBE_ADD: r = a + b; break;
    case PROBE_MULTIPLY: r = a * b; break;
    case PROBE_DIVIDE: r = a / b; break;
    case PROBE_SQUARE_ROOT: r = sx_sqrt(a); break;
    case PROBE_STICKY: r = a / b; r = sx_from_int16(1) * sx_from_int16(1); break;
    case PROBE_TO_FLOAT: result = stored_float(sx_to_float(a), 0); stored = true; break;
    case PROBE_TO_DOUBLE: result = stored_double(sx_to_double(a), 0); stored = true; break;
    case PROBE_TANGENT_RANGE: break;
    }
    if (!stored) result = {r.sign_exponent, r.significand, 0};
    result.flags = sx_flags & 0x3Fu;
    sx_flags = flags_before;
    sx_fault_handler = handler;
    return result;
}

namespace {

const X87Side* side;

bool probe_holds(int index)
{
    return probe_results_equal(side->probe(&PROBES[index]), PROBES[index].expected);
}

// 1 + 0.75 ulp and -1 - 0.75 ulp at a significand of width bits: whether each rounds
// away from zero says the rounding mode (nearest: both; toward zero: neither; down: the
// negative one; up: the positive one).
bool rounds_away(uint16_t sign, int width)
{
    const Probe sum = {"", PROBE_ADD, static_cast<uint16_t>(sign | ONE), TOP,
                       static_cast<uint16_t>(sign | (ONE - width)), 0xC000000000000000u, {0, 0, 0}};
    return side->probe(&sum).bits != TOP;
}

char finding[160];

void append(const char* text)
{
    const size_t used = __builtin_strlen(finding);
    size_t i = 0;
    for (; text[i] != '\0' && used + i + 1 < sizeof finding; ++i) finding[used + i] = text[i];
    finding[used + i] = '\0';
}

}  // namespace

const char* probe_finding_on_x87(const X87Side* x87, int first_different)
{
    side = x87;
    finding[0] = '\0';
    const int width = probe_holds(WIDTH_64) ? 64 : probe_holds(WIDTH_53) ? 53 : probe_holds(WIDTH_24) ? 24 : 0;
    if (width == 53) append("the significand holds 53 bits, not 64: this FPU computes in\n  double precision.");
    if (width == 24) append("the significand holds 24 bits, not 64: this FPU computes in\n  single precision.");
    if (width == 0) append("the significand holds fewer than 24 bits, not 64.");
    if (width != 0) {
        const bool up = rounds_away(0, width), down = rounds_away(0x8000, width);
        const char* mode = up && down ? nullptr
                           : up       ? "it rounds up (toward +infinity), not to nearest."
                           : down     ? "it rounds down (toward -infinity), not to nearest."
                                      : "it rounds toward zero, not to nearest.";
        if (mode != nullptr) {
            if (finding[0] != '\0') append("\nFound: ");
            append(mode);
        }
    }
    if ((side->probe(&PROBES[ROUNDS_A_TIE]).flags & PE) == 0) {
        if (finding[0] != '\0') append("\nFound: ");
        append("it does not raise inexact where it rounds.");
    }
    if (finding[0] != '\0') return finding;
    if (first_different == FDIV_FLAW) return "FDIV errs at 4195835 / 3145727, as the first Pentiums' did.";
    if (first_different >= 0) return "the first probe that differs, above, is all the probes can say.";
    return "every probe holds; the kernel's arithmetic differs elsewhere.";
}

const char* probe_finding_in_software(int first_different)
{
    return first_different >= 0 ? "the software x87 of this build differs from an x87: a compiler\n  or a port is at fault."
                                : "the kernel's outputs differ from an x87's: a compiler or a port\n  is at fault.";
}
