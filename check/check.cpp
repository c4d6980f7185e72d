// dravolin-check: the probes, the transforms, the tangent and the report.
#include "check/check.h"


#include "probes.h"
#include "transforms.h"
#include "x87_side.h"
#include "config/arithmetic.h"
#include "platform/platform.h"
#include "softx87/softx87.h"
#include "start/console_text.h"

namespace {

void put_extended(uint16_t sign_exponent, uint64_t significand)
{
    text_put_hex(sign_exponent, 4);
    text_put(":");
    text_put_hex(significand, 16);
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

// The word of a transform that differs, after its case, and its two values.
void put_words(const TransformDifference& difference)
{
    text_put(", word ");
    text_put_decimal(difference.word);
    text_put(":\n  ");
    text_put_hex(difference.x87_bits, 8);
    text_put(" on the x87, ");
    text_put_hex(difference.software_bits, 8);
    text_put(" in software.\n");
}

void report_transforms(const TransformTally& tally, bool side_by_side)
{
    text_put("Transforms: ");
    if (tally.different == 0) {
        text_put_decimal(tally.compared);
        text_put(side_by_side ? " on the x87 and in software, every word and flag equal.\n"
                         : " output hashes, each equal to an x87's.\n");
        return;
    }
    const TransformDifference& first = tally.first;
    text_put_decimal(tally.different);
    text_put(" of ");
    text_put_decimal(tally.compared);
    text_put(side_by_side ? " differ. The first:\n" : " differ from an x87's. The first:\n");
    put_transform_case(first.where);
    if (!side_by_side) {
        text_put(":\n  hash ");
        text_put_hex(first.hash, 16);
        text_put(", an x87's ");
        text_put_hex(first.x87_hash, 16);
        text_put(".\n");
    } else if (first.word >= 0) {
        put_words(first);
    } else {
        text_put(": every word equal, the flags\n  ");
        text_put_hex(first.x87_flags, 2);
        text_put(" on the x87, ");
        text_put_hex(first.software_flags, 2);
        text_put(" in software.\n");
        if (tally.first_in_words.word >= 0) {
            text_put("The first whose words differ:\n");
            put_transform_case(tally.first_in_words.where);
            put_words(tally.first_in_words);
        }
    }
}

// ---- Probes ----------------------------------------------------------------------------

void put_probe_result(const Probe& probe, const ProbeResult& result)
{
    switch (probe.operation) {
    case PROBE_TO_FLOAT: text_put_hex(result.bits, 8); break;
    case PROBE_TO_DOUBLE: text_put_hex(result.bits, 16); break;
    case PROBE_TANGENT_RANGE: text_put(result.bits ? "in range" : "out of range (C2)"); break;
    default: put_extended(result.sign_exponent, result.bits); break;
    }
    if (probe.operation != PROBE_TANGENT_RANGE) {
        text_put(", flags ");
        text_put_hex(result.flags, 2);
    }
    text_put("\n");
}

// Runs the probes on this build's x87 (the machine's, or the software one where there is
// none) and reports them; returns the index of the first that differs, or -1.
int report_probes(const X87Side* x87)
{
    int first = -1, different = 0, run = 0;
    ProbeResult first_result = {0, 0, 0};
    for (int i = 0; i < PROBE_COUNT; ++i) {
        const Probe& probe = PROBES[i];
        if (x87 == nullptr && !probe_runs_in_software(probe)) continue;
        const ProbeResult result = x87 != nullptr ? x87->probe(&probe) : probe_on_software(probe);
        ++run;
        if (probe_results_equal(result, probe.expected)) continue;
        if (different++ == 0) {
            first = i;
            first_result = result;
        }
    }
    text_put("Probes: ");
    if (first < 0) {
        text_put_decimal(run);
        text_put(" single operations, each as an x87 gives it.\n");
        return -1;
    }
    text_put_decimal(different);
    text_put(" of ");
    text_put_decimal(run);
    text_put(" differ. The first:\n  ");
    text_put(PROBES[first].name);
    text_put(":\n");
    text_put(x87 != nullptr ? "  this x87:  " : "  software:  ");
    put_probe_result(PROBES[first], first_result);
    text_put("  an x87:    ");
    put_probe_result(PROBES[first], PROBES[first].expected);
    return first;
}

// ---- The tangent, for information --------------------------------------------------------

// FPTAN at the kernel's angles pi/n beside the correctly rounded tangent.
void report_tangent(const X87Side* x87)
{
    int angles = 0, off = 0;
    int16_t first_n = 0;
    SoftX87 first_machine = {0, 0}, first_correct = {0, 0};
    const unsigned flags = sx_flags;
    for (int16_t n = FFT_MIN_POINTS; n > 0 && n <= FFT_MAX_POINTS; n = static_cast<int16_t>(2 * n)) {
        const SoftX87 theta = sx_pi() / sx_from_int16(n);
        SoftX87 ty, tx;
        sx_partial_tangent(theta, &ty, &tx);
        SoftX87 y, x;
        const bool in_range = x87->fptan(theta, &y, &x);
        // tx = 1 on a 387 and later; an 8087's ratio is held as the quotient it means.
        SoftX87 machine = y;
        if (in_range && (x.sign_exponent != 0x3FFF || x.significand != 0x8000000000000000u)) machine = y / x;
        ++angles;
        if (machine.sign_exponent == ty.sign_exponent && machine.significand == ty.significand) continue;
        if (off++ == 0) {
            first_n = n;
            first_machine = machine;
            first_correct = ty;
        }
    }
    sx_flags = flags;
    if (off == 0) {
        text_put("FPTAN: the correctly rounded tangent at all ");
        text_put_decimal(angles);
        text_put(" angles pi/n.\n");
        return;
    }
    text_put("FPTAN: ");
    text_put_decimal(off);
    text_put(" of ");
    text_put_decimal(angles);
    text_put(" angles pi/n off the correctly rounded tangent, the first\n  pi/");
    text_put_decimal(first_n);
    text_put(" gives ");
    put_extended(first_machine.sign_exponent, first_machine.significand);
    text_put(", correctly rounded ");
    put_extended(first_correct.sign_exponent, first_correct.significand);
    text_put("\n  (x87s differ in FPTAN's last bit: information, not a fault).\n");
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
    TransformTally tally = {};
    tally.first_in_words.word = -1;
    if (x87 != nullptr) {
        text_put("dravolin-check: this machine's x87 held to the software x87, bit for bit.\n");
        compare_transforms(x87, &tally);
    } else {
        text_put("dravolin-check: the software x87 of this build held to an x87's results.\n");
        hold_transforms_to_hashes(&tally);
    }
    report_transforms(tally, x87 != nullptr);
    transform_buffers_close();
    const int first_probe = report_probes(x87);
    const bool exact = tally.different == 0 && first_probe < 0;
    if (x87 != nullptr) {
        report_tangent(x87);
        if (!exact) {
            text_put("Found: ");
            text_put(probe_finding_on_x87(x87, first_probe));
            text_put("\n");
        }
        text_put(exact ? "Verdict: EXACT. This x87 computes as an x87 must.\n"
                  : "Verdict: DIFFERS. This x87 does not compute as an x87 must.\n");
    } else {
        if (!exact) {
            text_put("Found: ");
            text_put(probe_finding_in_software(first_probe));
            text_put("\n");
        }
        text_put(exact ? "Verdict: EXACT. The software x87 computes as an x87 must.\n"
                  : "Verdict: DIFFERS. This build's software x87 does not compute as an x87 must.\n");
    }
    platform_stop_requests_close();
    if (!text_flush()) {
        platform_error_write("dravolin-check: cannot write standard output\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    return exact ? CHECK_EXACT : CHECK_DIFFERS;
}
