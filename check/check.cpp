// dravolin-check: the transforms, the probes, the tangent, what they found and the
// verdict, as the report says them.
#include "check/check.h"

#include "probes.h"
#include "transforms.h"
#include "x87_side.h"
#include "config/arithmetic.h"
#include "platform/platform.h"
#include "softx87/softx87.h"
#include "start/console_text.h"

static_assert(CHECK_DIFFERS != RUN_STATUS_FP_FAULT && CHECK_DIFFERS != RUN_STATUS_NO_BUFFER &&
                  CHECK_DIFFERS != RUN_STATUS_OUTPUT_FAILED && CHECK_DIFFERS != RUN_STATUS_CLOCK_FAILED &&
                  CHECK_DIFFERS != RUN_STATUS_CLOCK_STALLED && CHECK_DIFFERS != RUN_STATUS_NEEDS_386 &&
                  CHECK_DIFFERS < 128,
              "the verdict's status is no fault's, nor a signal's");

namespace {

// FPTAN's error, in units in the last place, up to which x87s of different makers and
// generations differ; beyond it the tangent is wrong.
constexpr int64_t FPTAN_MAKERS_ULPS = 4;

constexpr uint64_t TOP = 0x8000000000000000u;

void put_extended(uint16_t sign_exponent, uint64_t significand)
{
    text_put_hex(sign_exponent, 4);
    text_put(":");
    text_put_hex(significand, 16);
}

// ---- The state set ---------------------------------------------------------------------

// MXCSR, where the build does float steps on SSE: the kernel's float sums on x86-64 and,
// where the processor has SSE2, on 32-bit x86; and the software x87's float steps, which
// it leaves to the host.
bool read_mxcsr(uint32_t* mxcsr)
{
#if defined(__SSE__) || DRAVOLIN_KERNEL_SSE2_CLONE
#if !defined(__SSE__)
    if (!__builtin_cpu_supports("sse")) return false;
#endif
    __asm__ volatile("stmxcsr %0" : "=m"(*mxcsr));
    return true;
#else
    (void)mxcsr;
    return false;
#endif
}

// The words the program's floating-point set-up leaves, as they read back: the x87's
// control word (round to nearest, 64-bit precision, invalid, zero divide and overflow
// unmasked; bit 6 reads as one) and MXCSR's controls (the same masks, flush to zero and
// denormals are zero off; its sticky flags, bits 0-5, aside).
constexpr uint16_t X87_CONTROL_SET = 0x0372;
constexpr uint32_t MXCSR_CONTROLS_SET = 0x1900;
constexpr uint32_t MXCSR_FLAGS = 0x3F;

// What of the processor's floating-point state the check computes in, as the program's
// set-up left it, and what the set-up sets where they differ (an emulator that keeps
// another word, a test that plants one).
void report_state(const X87Side* x87)
{
    uint32_t mxcsr = 0;
    const bool sse = read_mxcsr(&mxcsr);
    if (x87 == nullptr && !sse) {
        text_put("Set: no processor state: the software x87 keeps its own.\n");
        return;
    }
    const uint16_t control = x87 != nullptr ? x87->control() : X87_CONTROL_SET;
    const bool as_set = control == X87_CONTROL_SET && (!sse || (mxcsr & ~MXCSR_FLAGS) == MXCSR_CONTROLS_SET);
    text_put("Set: ");
    if (x87 != nullptr) {
        text_put("x87 control word ");
        text_put_hex(control, 4);
        if (sse) text_put(" and ");
    }
    if (sse) {
        text_put("MXCSR ");
        text_put_hex(mxcsr, 4);
    }
    if (as_set) {
        text_put(x87 != nullptr && sse ? ", as dravolin sets them.\n" : ", as dravolin sets it.\n");
        return;
    }
    text_put("; dravolin sets ");
    if (x87 != nullptr) {
        text_put_hex(X87_CONTROL_SET, 4);
        if (sse) text_put(" and ");
    }
    if (sse) text_put_hex(MXCSR_CONTROLS_SET, 4);
    text_put(".\n");
}

// ---- Transforms ------------------------------------------------------------------------

const char* direction_name(int16_t direction)
{
    switch (direction) {
    case FFT_FORWARD: return "forward";
    case FFT_INVERSE: return "inverse";
    case 0: return "direction 0";
    default: return "direction 2";
    }
}

void put_transform_case(const TransformCase& where)
{
    text_put("  ");
    if (where.pair != 0) {
        text_put("the timed loop's pair ");
        text_put_decimal(where.pair);
        text_put(" (1024 points)");
        return;
    }
    text_put_decimal(where.n);
    text_put(" points, ");
    text_put(direction_name(where.direction));
    text_put(", ");
    text_put(input_range_name(where.range));
    text_put(" input");
}

// The component of a transform that differs, after its case, and its two values.
void put_components(const TransformDifference& difference)
{
    text_put(", component ");
    text_put_decimal(difference.component);
    text_put(":\n  ");
    text_put_hex(difference.x87_bits, 8);
    text_put(" on the x87, ");
    text_put_hex(difference.software_bits, 8);
    text_put(" in software.\n");
}

void report_side_by_side(const TransformTally& tally)
{
    text_put("Transforms: ");
    if (tally.different == 0) {
        text_put_decimal(tally.compared);
        text_put(" on the x87 and in software, every component and flag equal.\n");
        return;
    }
    const TransformDifference& first = tally.first;
    text_put_decimal(tally.different);
    text_put(" of ");
    text_put_decimal(tally.compared);
    text_put(" differ. The first:\n");
    put_transform_case(first.where);
    if (first.component >= 0) {
        put_components(first);
        return;
    }
    text_put(": every component equal, the flags\n  ");
    text_put_hex(first.x87_flags, 2);
    text_put(" on the x87, ");
    text_put_hex(first.software_flags, 2);
    text_put(" in software.\n");
    if (tally.first_in_components.component >= 0) {
        text_put("The first whose components differ:\n");
        put_transform_case(tally.first_in_components.where);
        put_components(tally.first_in_components);
    }
}

void report_held(const TransformTally& tally, const char* label)
{
    text_put(label);
    if (tally.different == 0) {
        text_put_decimal(tally.compared);
        text_put(" output hashes and flags, each equal to an x87's.\n");
        return;
    }
    text_put_decimal(tally.different);
    text_put(" of ");
    text_put_decimal(tally.compared);
    text_put(" differ from an x87's. The first:\n");
    put_transform_case(tally.first.where);
    text_put(":\n  hash ");
    text_put_hex(tally.first.hash, 16);
    text_put(" flags ");
    text_put_hex(tally.first.software_flags, 2);
    text_put("; an x87: ");
    text_put_hex(tally.first.x87_hash, 16);
    text_put(" flags ");
    text_put_hex(tally.first.x87_flags, 2);
    text_put("\n");
}

// ---- Probes ----------------------------------------------------------------------------

// One side of the probes: the machine's x87 or the software x87, with the probes it runs.
struct ProbeSide {
    const char* name;     // as the report names it: "this x87", "the software x87"
    const char* where;    // "on this x87", "in software"
    ProbeResult (*run)(const Probe* probe);
    int run_count;
    int different;
    int values_differ;  // of those, the probes whose value differs, not only a flag or C1/C2
};

bool side_runs(const ProbeSide& side, const Probe& probe)
{
    return side.run != probe_on_software || probe_runs_in_software(probe);
}

void put_probe_result(const Probe& probe, const ProbeResult& result)
{
    switch (probe.operation) {
    case PROBE_TO_FLOAT: text_put_hex(result.bits, 8); break;
    case PROBE_TO_DOUBLE: text_put_hex(result.bits, 16); break;
    case PROBE_TANGENT_RANGE: text_put(result.bits ? "in range" : "out of range (C2)"); return;
    default: put_extended(result.sign_exponent, result.bits); break;
    }
    text_put(" flags ");
    text_put_hex(result.flags & 0x3Fu, 2);
    if (result.flags & PROBE_C1) text_put(" C1");
}

// Runs the side's probes, counts them and puts each that differs on lines of its own.
void list_probes(ProbeSide* side, bool put)
{
    for (int i = 0; i < PROBE_COUNT; ++i) {
        const Probe& probe = PROBES[i];
        if (!side_runs(*side, probe)) continue;
        ++side->run_count;
        const ProbeResult result = side->run(&probe);
        if (probe_results_equal(result, probe.expected)) continue;
        ++side->different;
        if (probe.operation != PROBE_TANGENT_RANGE && (result.sign_exponent != probe.expected.sign_exponent ||
                                                       result.bits != probe.expected.bits)) {
            ++side->values_differ;
        }
        if (!put) continue;
        text_put("  ");
        text_put(probe.name);
        text_put(", ");
        text_put(side->where);
        text_put(":\n    ");
        put_probe_result(probe, result);
        text_put("; an x87: ");
        put_probe_result(probe, probe.expected);
        text_put("\n");
    }
}

void report_probes(ProbeSide* x87, ProbeSide* software)
{
    ProbeSide* sides[2] = {x87, software};
    for (ProbeSide* side : sides) {
        if (side != nullptr) list_probes(side, false);
    }
    text_put("Probes: ");
    const bool all_hold = (x87 == nullptr || x87->different == 0) && software->different == 0;
    if (all_hold) {
        if (x87 != nullptr) {
            text_put_decimal(x87->run_count);
            text_put(" on this x87 and ");
        }
        text_put_decimal(software->run_count);
        text_put(x87 != nullptr ? " in software, each as an x87 gives it.\n"
                                : " single operations in software, each as an x87 gives it.\n");
        return;
    }
    if (x87 != nullptr) {
        text_put_decimal(x87->different);
        text_put(" of ");
        text_put_decimal(x87->run_count);
        text_put(" differ on this x87, ");
    }
    text_put_decimal(software->different);
    text_put(" of ");
    text_put_decimal(software->run_count);
    text_put(x87 != nullptr ? " in software:\n" : " differ in software:\n");
    for (ProbeSide* side : sides) {
        if (side != nullptr && side->different != 0) {
            side->run_count = side->different = side->values_differ = 0;
            list_probes(side, true);
        }
    }
}

// ---- What the probes found ---------------------------------------------------------------

void put_found(const ProbeSide& side, const char* text)
{
    text_put("Found: ");
    text_put(side.name);
    text_put(text);
    text_put("\n");
}

bool holds(const ProbeSide& side, ProbeId id)
{
    const Probe& probe = probe_of(id);
    return probe_results_equal(side.run(&probe), probe.expected);
}

// Whether the probe's value is an x87's, whatever its flags: what the findings of width
// and of FDIV read, so that a flag missing there is named as a flag, not as a narrower
// significand or a flawed divider.
bool value_holds(const ProbeSide& side, ProbeId id)
{
    const Probe& probe = probe_of(id);
    const ProbeResult result = side.run(&probe);
    return result.sign_exponent == probe.expected.sign_exponent && result.bits == probe.expected.bits;
}

// 1 + 0.75 ulp and -1 - 0.75 ulp at a significand of width bits: whether each rounds
// away from zero says the rounding mode (nearest: both; toward zero: neither; down: the
// negative one; up: the positive one).
bool rounds_away(const ProbeSide& side, uint16_t sign, int width)
{
    const Probe sum = {PROBE_IDS, "", PROBE_ADD, static_cast<uint16_t>(sign | 0x3FFF), TOP,
                       static_cast<uint16_t>(sign | (0x3FFF - width)), 0xC000000000000000u, {0, 0, 0}};
    return side.run(&sum).bits != TOP;
}

// Each kind of difference the probes tell apart, a Found: line each. Returns how many.
int report_findings(const ProbeSide& side)
{
    int found = 0;
    const int width = value_holds(side, PROBE_WIDTH_64)   ? 64
                      : value_holds(side, PROBE_WIDTH_53) ? 53
                      : value_holds(side, PROBE_WIDTH_24) ? 24
                                                          : 0;
    if (width == 53) put_found(side, "'s significand holds 53 bits, not 64: double precision.");
    if (width == 24) put_found(side, "'s significand holds 24 bits, not 64: single precision.");
    if (width == 0) put_found(side, "'s significand holds fewer than 24 bits, not 64.");
    found += width != 64;
    bool nearest = false;
    if (width != 0) {
        const bool up = rounds_away(side, 0, width), down = rounds_away(side, 0x8000, width);
        nearest = up && down;
        if (!nearest) {
            put_found(side, up     ? " rounds up (toward +infinity), not to nearest."
                            : down ? " rounds down (toward -infinity), not to nearest."
                                   : " rounds toward zero, not to nearest.");
            ++found;
        }
    }
    if (width == 64 && nearest && side.run(&probe_of(PROBE_TIE_TO_EVEN)).bits != TOP) {
        put_found(side, " rounds ties away from zero, not to even.");
        ++found;
    }
    if (width == 64 && nearest) {
        // The stores round on their own: a tie, and the carry out of the significand.
        const ProbeResult tie = side.run(&probe_of(PROBE_FLOAT_TIE));
        if (tie.bits != probe_of(PROBE_FLOAT_TIE).expected.bits) {
            put_found(side, "'s float stores round ties away from zero, not to even.");
            ++found;
        }
        const ProbeResult carry = side.run(&probe_of(PROBE_FLOAT_CARRY));
        if (carry.bits != probe_of(PROBE_FLOAT_CARRY).expected.bits) {
            put_found(side, "'s float stores lose the carry into the exponent.");
            ++found;
        }
        if (side.run(&probe_of(PROBE_PRODUCT_STICKY)).bits != probe_of(PROBE_PRODUCT_STICKY).expected.bits ||
            side.run(&probe_of(PROBE_PRODUCTS_STICKY)).bits != probe_of(PROBE_PRODUCTS_STICKY).expected.bits) {
            put_found(side, " rounds a product as a tie where its sticky bits are set.");
            ++found;
        }
    }
    // The flags, from the probes whose values are an x87's: each flag missing or raised.
    unsigned missing = 0, extra = 0;
    bool values_differ = false;
    for (int i = 0; i < PROBE_COUNT; ++i) {
        const Probe& probe = PROBES[i];
        if (!side_runs(side, probe)) continue;
        const ProbeResult result = side.run(&probe);
        if (result.sign_exponent != probe.expected.sign_exponent || result.bits != probe.expected.bits) {
            values_differ = true;
            continue;
        }
        missing |= probe.expected.flags & ~result.flags;
        extra |= result.flags & ~probe.expected.flags;
    }
    static const struct {
        unsigned flag;
        const char* name;
    } flag_names[] = {
        {SX_INVALID, "invalid (IE)"},   {SX_DENORMAL, "denormal (DE)"},   {SX_DIVIDE_BY_ZERO, "zero divide (ZE)"},
        {SX_OVERFLOW, "overflow (OE)"}, {SX_UNDERFLOW, "underflow (UE)"}, {SX_INEXACT, "inexact (PE)"},
    };
    for (const auto& flag : flag_names) {
        for (int raised = 0; raised < 2; ++raised) {
            if (((raised ? extra : missing) & flag.flag) == 0) continue;
            text_put("Found: ");
            text_put(side.name);
            text_put(raised ? " raises " : " does not raise ");
            text_put(flag.name);
            text_put(raised ? " where an x87 does not.\n" : " where an x87 raises it.\n");
            ++found;
        }
    }
    if (missing & PROBE_C1) put_found(side, " leaves C1 clear where it rounds up.");
    if (extra & PROBE_C1) put_found(side, " sets C1 where it does not round up.");
    found += (missing & PROBE_C1) != 0;
    found += (extra & PROBE_C1) != 0;
    if (side.run != probe_on_software && !holds(side, PROBE_FPTAN_OUT_OF_RANGE)) {
        put_found(side, "'s FPTAN leaves C2 clear at 2^63, out of its range.");
        ++found;
    }
    if (side.run != probe_on_software && !holds(side, PROBE_FPTAN_IN_RANGE)) {
        put_found(side, "'s FPTAN sets C2 at 2^62, in its range.");
        ++found;
    }
    if (width == 64 && nearest && side.run != probe_on_software && !value_holds(side, PROBE_FDIV_FLAW)) {
        text_put("Found: FDIV errs at 4195835 / 3145727, as the first Pentiums' did.\n");
        ++found;
    }
    if (found == 0 && values_differ) {
        put_found(side, "'s values differ as listed above.");
        ++found;
    }
    return found;
}

// ---- The tangent -------------------------------------------------------------------------

// The distance in ulps between two finite extended values of one sign: how many values
// lie from one to the other. Each binade holds 2^63 significands, so across a binade's
// edge it is 2^63 less the lower's fraction plus the upper's. Values of two signs, or
// more than a binade apart: INT64_MAX.
int64_t ulps_apart(const SoftX87& a, const SoftX87& b)
{
    const SoftX87& low = (a.sign_exponent & 0x7FFF) < (b.sign_exponent & 0x7FFF) ? a : b;
    const SoftX87& high = &low == &a ? b : a;
    const int exponents = (high.sign_exponent & 0x7FFF) - (low.sign_exponent & 0x7FFF);
    if (((a.sign_exponent ^ b.sign_exponent) & 0x8000) != 0 || exponents > 1) return INT64_MAX;
    const uint64_t low_fraction = low.significand & ~TOP, high_fraction = high.significand & ~TOP;
    uint64_t d;
    if (exponents == 1) {
        d = TOP - low_fraction + high_fraction;
    } else {
        d = high_fraction > low_fraction ? high_fraction - low_fraction : low_fraction - high_fraction;
    }
    return d > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(d);
}

// FPTAN at the kernel's angles pi/n beside the correctly rounded tangent.
struct TangentTally {
    int angles;
    int off;
    int64_t worst;  // the largest error in ulps (0: every angle correctly rounded)
    int16_t first_n;
    SoftX87 first_machine;
    SoftX87 first_correct;
};

void measure_tangent(const X87Side* x87, TangentTally* tally)
{
    *tally = TangentTally{0, 0, 0, 0, {0, 0}, {0, 0}};
    const unsigned flags = sx_flags;
    for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= FFT_MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
        const SoftX87 theta = sx_pi() / sx_from_int16(n);
        SoftX87 ty, tx;
        sx_partial_tangent(theta, &ty, &tx);
        SoftX87 y, x;
        const bool in_range = x87->fptan(theta, &y, &x);
        // tx = 1 on a 387 and later; an 8087's ratio is held as the quotient it means.
        SoftX87 machine = y;
        if (in_range && (x.sign_exponent != 0x3FFF || x.significand != TOP)) machine = y / x;
        ++tally->angles;
        if (machine.sign_exponent == ty.sign_exponent && machine.significand == ty.significand) continue;
        const int64_t ulps = ulps_apart(machine, ty);
        if (ulps > tally->worst) tally->worst = ulps;
        if (tally->off++ == 0) {
            tally->first_n = n;
            tally->first_machine = machine;
            tally->first_correct = ty;
        }
    }
    sx_flags = flags;
}

void report_tangent(const TangentTally& tally)
{
    if (tally.off == 0) {
        text_put("FPTAN: the correctly rounded tangent at all ");
        text_put_decimal(tally.angles);
        text_put(" angles pi/n.\n");
        return;
    }
    text_put("FPTAN: ");
    text_put_decimal(tally.off);
    text_put(" of ");
    text_put_decimal(tally.angles);
    text_put(" angles pi/n off the correctly rounded tangent; the first,\n  pi/");
    text_put_decimal(tally.first_n);
    text_put(", gives ");
    put_extended(tally.first_machine.sign_exponent, tally.first_machine.significand);
    text_put(", correctly rounded ");
    put_extended(tally.first_correct.sign_exponent, tally.first_correct.significand);
    text_put(";\n  the worst ");
    if (tally.worst > 1000000000) {
        text_put("over 1000000000");
    } else {
        text_put_decimal(static_cast<int32_t>(tally.worst));
    }
    text_put(tally.worst == 1 ? " ulp" : " ulps");
    text_put(tally.worst <= FPTAN_MAKERS_ULPS ? " off: information, not a fault (x87s differ by a few).\n"
                                              : " off: a fault (x87s differ by a few at most).\n");
}

const X87Side* machine;  // the check's x87 side, for its probes

ProbeResult probe_on_machine(const Probe* probe)
{
    return machine->probe(probe);
}

}  // namespace

int dravolin_check(const X87Side* x87)
{
    // The software x87's trap, as run_fp_setup connects it: on DOS the x87 instance ran
    // that, for its own copy of the software x87.
    sx_flags = 0;
    sx_fault_handler = platform_fp_fault;
    if (!platform_console_open()) return RUN_STATUS_OUTPUT_FAILED;
    // A stop request (Ctrl+C, a signal) acts after a transform, as in the program.
    platform_stop_requests_open();
    if (!transform_buffers_open()) {
        platform_error_write("dravolin-check: not enough memory for the transforms\n");
        return RUN_STATUS_NO_BUFFER;
    }
    machine = x87;
    TransformTally side_by_side = {}, software_held = {};
    side_by_side.first_in_components.component = -1;
    TangentTally tangent = {0, 0, 0, 0, {0, 0}, {0, 0}};
    if (x87 != nullptr) measure_tangent(x87, &tangent);
    // Where the kernel takes its tangent from FPTAN, both sides take this x87's: one not
    // correctly rounded moves the software side's outputs off the table's, and they say
    // nothing of the software x87 then.
    const bool held_to_table = !(DRAVOLIN_TANGENT_FROM_FPTAN && tangent.off != 0);
    if (x87 != nullptr) {
        text_put("dravolin-check: this machine's x87 and this build's software x87, each held to\n"
                 "  an x87's known results, and to each other, bit for bit.\n");
        report_state(x87);
        compare_transforms(x87, &side_by_side, &software_held);
        report_side_by_side(side_by_side);
        if (held_to_table) {
            report_held(software_held, "Transforms in software: ");
        } else {
            software_held.different = 0;
            text_put("Transforms in software: not held to an x87's, since they take this x87's\n"
                     "  tangent, not correctly rounded (FPTAN, below).\n");
        }
    } else {
        text_put("dravolin-check: this build's software x87 held to an x87's known results.\n");
        report_state(x87);
        hold_transforms_to_hashes(&software_held);
        report_held(software_held, "Transforms: ");
    }
    transform_buffers_close();
    ProbeSide machine_side = {"this x87", "on this x87", probe_on_machine, 0, 0, 0};
    ProbeSide software_side = {"the software x87", "in software", probe_on_software, 0, 0, 0};
    report_probes(x87 != nullptr ? &machine_side : nullptr, &software_side);
    if (x87 != nullptr) report_tangent(tangent);
    const int64_t tangent_ulps = tangent.worst;
    // The software side's transforms take their test signal from the build's arithmetic,
    // which is the machine's x87 where there is one: where that x87's probes give other
    // values, so may the signal, and the software side's hashes say nothing of the
    // software x87 then. A flag, C1 or C2 of the x87's changes no value of the signal
    // (its sums and quotients round as the value probes do; it takes no tangent), and
    // the machine's tangent reaches the software side only where the kernel takes it
    // from FPTAN, which held_to_table has answered: a software side that differs beside
    // them is the software x87's own fault.
    const bool tangent_differs = tangent_ulps > FPTAN_MAKERS_ULPS;
    const bool x87_probes_differ = machine_side.different != 0 || tangent_differs;
    const bool signal_may_differ = machine_side.values_differ != 0;
    const bool software_differs = software_side.different != 0 || (software_held.different != 0 && !signal_may_differ);
    const bool x87_differs = x87_probes_differ || (side_by_side.different != 0 && !software_differs);
    if (x87_differs) {
        if (machine_side.different != 0) report_findings(machine_side);
        if (tangent_differs) text_put("Found: this x87's FPTAN is more than a few ulps off the tangent.\n");
        if (!x87_probes_differ) text_put("Found: every probe holds; this x87's arithmetic differs elsewhere.\n");
        if (signal_may_differ && software_held.different != 0) {
            text_put("Found: the test signal, computed on this x87, differs too: the software\n"
                     "  x87's transforms of it are not an x87's.\n");
        }
    }
    if (software_differs) {
        if (software_side.different != 0) report_findings(software_side);
        text_put("Found: the software x87 of this build differs from an x87: a fault of\n"
                 "  dravolin's; please report it.\n");
    }
    if (software_differs) {
        text_put("Verdict: DIFFERS. This build's software x87 does not compute as an x87 must.\n"
                 "A fault of dravolin's, not of this machine: please report it, with this report.\n");
    } else if (x87_differs) {
        text_put("Verdict: DIFFERS. This x87 does not compute as an x87 must.\n"
                 "An emulator's x87: expected, and its figures are not an x87's. A real\n"
                 "coprocessor: suspect it, and its figures with it.\n");
    } else {
        text_put(x87 != nullptr ? "Verdict: EXACT. This x87 computes as an x87 must.\n"
                                : "Verdict: EXACT. The software x87 computes as an x87 must.\n");
    }
    platform_stop_requests_close();
    if (!text_flush()) {
        platform_error_write("dravolin-check: cannot write standard output\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    return software_differs || x87_differs ? CHECK_DIFFERS : CHECK_EXACT;
}
