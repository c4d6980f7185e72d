// dravolin-check: the probes, the transforms, the tangent and the report.
#include "check/check.h"

#include <cstring>

#include "probes.h"
#include "transforms.h"
#include "x87_side.h"
#include "config/arithmetic.h"
#include "platform/platform.h"
#include "softx87/softx87.h"

namespace {

// ---- Output through the port layer only --------------------------------------------------

bool write_ok = true;

void put(const char* text)
{
    write_ok = platform_console_write(text, std::strlen(text)) && write_ok;
}

void put_decimal(int32_t value)
{
    char digits[12];
    char* p = digits + sizeof digits;
    *--p = '\0';
    const bool negative = value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    put(p);
}

void put_hex(uint64_t value, int digits)
{
    char text[17];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = "0123456789abcdef"[value & 0xFu];
        value >>= 4;
    }
    text[digits] = '\0';
    put(text);
}

void put_extended(uint16_t sign_exponent, uint64_t significand)
{
    put_hex(sign_exponent, 4);
    put(":");
    put_hex(significand, 16);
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
    put("  ");
    if (where.pair != 0) {
        put("the timed loop's pair ");
        put_decimal(where.pair);
        put(" (1024 points)");
        return;
    }
    put_decimal(where.n);
    put(" points, ");
    put(direction_name(where.direction));
    put(", ");
    put(input_range_name(where.range));
    put(" input");
}

// The word of a transform that differs, after its case, and its two values.
void put_words(const TransformDifference& difference)
{
    put(", word ");
    put_decimal(difference.word);
    put(":\n  ");
    put_hex(difference.x87_bits, 8);
    put(" on the x87, ");
    put_hex(difference.software_bits, 8);
    put(" in software.\n");
}

void report_transforms(const TransformTally& tally, bool side_by_side)
{
    put("Transforms: ");
    if (tally.different == 0) {
        put_decimal(tally.compared);
        put(side_by_side ? " on the x87 and in software, every word and flag equal.\n"
                         : " output hashes, each equal to an x87's.\n");
        return;
    }
    const TransformDifference& first = tally.first;
    put_decimal(tally.different);
    put(" of ");
    put_decimal(tally.compared);
    put(side_by_side ? " differ. The first:\n" : " differ from an x87's. The first:\n");
    put_transform_case(first.where);
    if (!side_by_side) {
        put(":\n  hash ");
        put_hex(first.hash, 16);
        put(", an x87's ");
        put_hex(first.x87_hash, 16);
        put(".\n");
    } else if (first.word >= 0) {
        put_words(first);
    } else {
        put(": every word equal, the flags\n  ");
        put_hex(first.x87_flags, 2);
        put(" on the x87, ");
        put_hex(first.software_flags, 2);
        put(" in software.\n");
        if (tally.first_in_words.word >= 0) {
            put("The first whose words differ:\n");
            put_transform_case(tally.first_in_words.where);
            put_words(tally.first_in_words);
        }
    }
}

// ---- Probes ----------------------------------------------------------------------------

void put_probe_result(const Probe& probe, const ProbeResult& result)
{
    switch (probe.operation) {
    case PROBE_TO_FLOAT: put_hex(result.bits, 8); break;
    case PROBE_TO_DOUBLE: put_hex(result.bits, 16); break;
    case PROBE_TANGENT_RANGE: put(result.bits ? "in range" : "out of range (C2)"); break;
    default: put_extended(result.sign_exponent, result.bits); break;
    }
    if (probe.operation != PROBE_TANGENT_RANGE) {
        put(", flags ");
        put_hex(result.flags, 2);
    }
    put("\n");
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
    put("Probes: ");
    if (first < 0) {
        put_decimal(run);
        put(" single operations, each as an x87 gives it.\n");
        return -1;
    }
    put_decimal(different);
    put(" of ");
    put_decimal(run);
    put(" differ. The first:\n  ");
    put(PROBES[first].name);
    put(":\n");
    put(x87 != nullptr ? "  this x87:  " : "  software:  ");
    put_probe_result(PROBES[first], first_result);
    put("  an x87:    ");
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
        put("FPTAN: the correctly rounded tangent at all ");
        put_decimal(angles);
        put(" angles pi/n.\n");
        return;
    }
    put("FPTAN: ");
    put_decimal(off);
    put(" of ");
    put_decimal(angles);
    put(" angles pi/n off the correctly rounded tangent, the first\n  pi/");
    put_decimal(first_n);
    put(" gives ");
    put_extended(first_machine.sign_exponent, first_machine.significand);
    put(", correctly rounded ");
    put_extended(first_correct.sign_exponent, first_correct.significand);
    put("\n  (x87s differ in FPTAN's last bit: information, not a fault).\n");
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
        put("dravolin-check: this machine's x87 held to the software x87, bit for bit.\n");
        compare_transforms(x87, &tally);
    } else {
        put("dravolin-check: the software x87 of this build held to an x87's results.\n");
        hold_transforms_to_hashes(&tally);
    }
    report_transforms(tally, x87 != nullptr);
    transform_buffers_close();
    const int first_probe = report_probes(x87);
    const bool exact = tally.different == 0 && first_probe < 0;
    if (x87 != nullptr) {
        report_tangent(x87);
        if (!exact) {
            put("Found: ");
            put(probe_finding_on_x87(x87, first_probe));
            put("\n");
        }
        put(exact ? "Verdict: EXACT. This x87 computes as an x87 must.\n"
                  : "Verdict: DIFFERS. This x87 does not compute as an x87 must.\n");
    } else {
        if (!exact) {
            put("Found: ");
            put(probe_finding_in_software(first_probe));
            put("\n");
        }
        put(exact ? "Verdict: EXACT. The software x87 computes as an x87 must.\n"
                  : "Verdict: DIFFERS. This build's software x87 does not compute as an x87 must.\n");
    }
    platform_stop_requests_close();
    write_ok = platform_console_flush() && write_ok;
    if (!write_ok) {
        platform_error_write("dravolin-check: cannot write standard output\n");
        return RUN_STATUS_OUTPUT_FAILED;
    }
    return exact ? CHECK_EXACT : CHECK_DIFFERS;
}
