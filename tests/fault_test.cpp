// The floating-point environment and its fault report, in the real environment.
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "config/arithmetic.h"
#include "kernel/complex_fft.h"
#include "extended/extended.h"
#include "platform/platform.h"
#include "start/fp_setup.h"
#include "start/program_start.h"
#include "tests/support/fault_scenarios.h"
#include "tests/support/kernel_instances.h"

#if defined(__linux__) && DRAVOLIN_TARGET_HAS_X87
#include <fpu_control.h>
#endif

namespace {

// The whole fault report as a death test's pattern: its line end is CRLF on Windows.
std::string fault_report_line(const char* kind)
{
    return std::string("^dravolin: floating point fault: ") + kind + "; the run is stopped\\.\r?\n$";
}

// Each statement runs in a forked child, so the parent's environment is never touched.

volatile int64_t zero_input = 0;  // volatile: the compiler must not fold the fault away
volatile double sink;

template <class T>
void extended_divides_by_zero()
{
    run_fp_setup();
    const T quotient = ext_from_int<T>(1) / ext_from_int<T>(zero_input);
    sink = ext_to_double(quotient);
    platform_fp_checkpoint();
    std::exit(0);
}

void double_divides_by_zero()
{
    run_fp_setup();
    volatile double zero = 0;
    volatile double quotient = 1.0 / zero;
    (void)quotient;
    platform_fp_checkpoint();
    std::exit(0);
}

struct FaultCase {
    const char* name;
    void (*raise)();
    const char* report;  // the kind the report names
};

const FaultCase kFaults[] = {
    {"ExtendedDivisionByZero", extended_divides_by_zero<Extended>,
     "division by zero"},
    {"DoubleDivisionByZero", double_divides_by_zero, "division by zero"},
    {"SoftwareDivisionByZero", extended_divides_by_zero<SoftX87>,
     "division by zero"},
};

class FpFaultDeathTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FpFaultDeathTest, EndsTheRunNamingTheKind)
{
    EXPECT_EXIT(GetParam().raise(), testing::ExitedWithCode(RUN_STATUS_FP_FAULT),
                fault_report_line(GetParam().report));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FpFaultDeathTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The kernel's faults, on every instance of it --------------------------------------

struct KernelFault {
    const char* name;
    ComplexSample input[4];
    const char* report;
};

const float inf = INFINITY;  // formed before the traps are on

const KernelFault kKernelFaults[] = {
    // FLT_MAX + FLT_MAX overflows when it is stored.
    {"OverflowsOnStore", {{FLT_MAX, FLT_MAX}, {0, 0}, {FLT_MAX, FLT_MAX}, {0, 0}}, "overflow"},
    // inf - inf is invalid.
    {"SubtractsInfinities", {{inf, 0}, {0, 0}, {inf, 0}, {0, 0}}, "invalid operation"},
};

// One transform in the run's environment, then a checkpoint. With flags_only every trap
// is masked again, keeping the flags: a machine on which the trap is not delivered (an
// emulator, a binary translator), where the checkpoint's reading of the flags is all that
// stops the run. The software x87's trap is the software's own and comes either way.
void kernel_transform_faults(TransformRoutine fft, const KernelFault& fault, bool flags_only)
{
    run_fp_setup();
    std::fenv_t held;
    if (flags_only) std::feholdexcept(&held);
    ComplexSample x[4];
    std::memcpy(x, fault.input, sizeof x);
    fft(x, 4, FFT_FORWARD);
    platform_fp_checkpoint();
    std::exit(0);
}

// Every instance: on 32-bit x86 the float sums that overflow or meet infinities run on
// the x87 in one of complex_fft's two and on SSE in the other, and the kernel over the
// software x87 faults through its own trap.
class KernelFaultDeathTest : public testing::TestWithParam<std::tuple<KernelInstance, KernelFault, bool>> {};

TEST_P(KernelFaultDeathTest, EndsTheRunNamingTheKind)
{
    const KernelInstance& instance = std::get<0>(GetParam());
    const KernelFault& fault = std::get<1>(GetParam());
    const bool flags_only = std::get<2>(GetParam());
    EXPECT_EXIT(kernel_transform_faults(instance.fft, fault, flags_only),
                testing::ExitedWithCode(RUN_STATUS_FP_FAULT), fault_report_line(fault.report));
}

INSTANTIATE_TEST_SUITE_P(EveryInstance, KernelFaultDeathTest,
                         testing::Combine(testing::ValuesIn(kKernelInstances), testing::ValuesIn(kKernelFaults),
                                          testing::Bool()),
                         [](const testing::TestParamInfo<KernelFaultDeathTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                    (std::get<2>(info.param) ? "_FlagsOnly" : "_Trapped");
                         });

// ---- Where only the flags tell --------------------------------------------------------

// The run's environment with every trap masked again, keeping the flags: a machine on
// which the trap is not delivered (an emulator, a binary translator), where the
// checkpoint's reading of the flags is all that stops the run.
void flags_only(void (*arithmetic)())
{
    run_fp_setup();
    std::fenv_t held;
    std::feholdexcept(&held);
    arithmetic();
    platform_fp_checkpoint();
    std::exit(0);
}

volatile long double extended_max = LDBL_MAX;
volatile long double extended_zero = 0;
volatile long double extended_one = 1;
volatile double double_max = DBL_MAX;
volatile double double_zero = 0;

void extended_overflow()
{
    volatile long double r = extended_max * 2;
    (void)r;
}

void invalid_alone()
{
    volatile long double r = extended_zero / extended_zero;
    (void)r;
}

// An overflow's infinity meets another: the overflow came first.
void overflow_then_invalid()
{
    volatile long double inf = extended_max * 2;
    volatile long double r = inf - inf;
    (void)r;
}

// A division by zero's infinity times zero: the division came first.
void division_then_invalid()
{
    volatile long double inf = extended_one / extended_zero;
    volatile long double r = inf * extended_zero;
    (void)r;
}

// 1 / inf is 0, and a division by that 0: the overflow came first.
void overflow_then_division()
{
    volatile long double inf = extended_max * 2;
    volatile long double zero = extended_one / inf;
    volatile long double r = extended_one / zero;
    (void)r;
}

void all_three()
{
    overflow_then_division();
    invalid_alone();
}

// double arithmetic: SSE on x86-64 (MXCSR), the x87 on 32-bit x86.
void double_division_by_zero()
{
    volatile double r = 1.0 / double_zero;
    (void)r;
}

void double_overflow_then_extended_invalid()
{
    volatile double r = double_max * 2;
    (void)r;
    invalid_alone();
}

void masked_kinds()
{
    volatile long double tiny = LDBL_MIN;
    volatile long double r = tiny * tiny / 3;  // underflow and inexact
    (void)r;
}

struct FlagCase {
    const char* name;
    void (*arithmetic)();
    const char* report;  // null: nothing to report, the run goes on
};

const FlagCase kFlagCases[] = {
    {"ExtendedOverflow", extended_overflow, "overflow"},
    {"InvalidAlone", invalid_alone, "invalid operation"},
    {"OverflowThenInvalid", overflow_then_invalid, "overflow"},
    {"DivisionByZeroThenInvalid", division_then_invalid, "division by zero"},
    {"OverflowThenDivisionByZero", overflow_then_division, "overflow"},
    {"AllThree", all_three, "overflow"},
    {"DoubleDivisionByZero", double_division_by_zero, "division by zero"},
    {"DoubleOverflowThenExtendedInvalid", double_overflow_then_extended_invalid,
     "overflow"},
    {"MaskedKindsOnly", masked_kinds, nullptr},
};

class FpFlagsDeathTest : public testing::TestWithParam<FlagCase> {};

TEST_P(FpFlagsDeathTest, CheckpointNamesTheKindATrapWouldHaveNamed)
{
    const FlagCase& c = GetParam();
    if (c.report == nullptr) {
        EXPECT_EXIT(flags_only(c.arithmetic), testing::ExitedWithCode(0), "");
    } else {
        EXPECT_EXIT(flags_only(c.arithmetic), testing::ExitedWithCode(RUN_STATUS_FP_FAULT),
                    fault_report_line(c.report));
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, FpFlagsDeathTest, testing::ValuesIn(kFlagCases),
                         [](const testing::TestParamInfo<FlagCase>& info) {
                             return std::string(info.param.name);
                         });

std::string flush_path;

void fault_with_output_pending()
{
    if (!std::freopen(flush_path.c_str(), "w", stdout)) std::exit(99);
    std::setvbuf(stdout, nullptr, _IOFBF, 4096);
    std::fputs("Testing floating point instruction accuracy ...", stdout);
    kernel_transform_faults(complex_fft, kKernelFaults[0], false);
}

TEST(FpReportDeathTest, PendingStandardOutputIsFlushedFirst)
{
    flush_path = testing::TempDir() + "dravolin_fault_flush.txt";
    const std::string& path = flush_path;
    std::remove(path.c_str());
    EXPECT_EXIT(fault_with_output_pending(), testing::ExitedWithCode(RUN_STATUS_FP_FAULT),
                fault_report_line("overflow"));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ("Testing floating point instruction accuracy ...", text.str());
}

// The report speaks for the program that started: the check's fault says "dravolin-check:".
void check_divides_by_zero()
{
    program_start("dravolin-check");
    const SoftX87 quotient = ext_from_int<SoftX87>(1) / ext_from_int<SoftX87>(zero_input);
    sink = ext_to_double(quotient);
    std::exit(0);
}

TEST(FpReportDeathTest, NamesTheProgramThatStarted)
{
    EXPECT_EXIT(check_divides_by_zero(), testing::ExitedWithCode(RUN_STATUS_FP_FAULT),
                "^dravolin-check: floating point fault: division by zero; the run is stopped\\.\r?\n$");
}

void stale_flags_then_arithmetic()
{
    std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);  // masked: only flags
    sx_flags = SX_UNMASKED;
    run_fp_setup();
    const Extended one = ext_from_int<Extended>(zero_input + 1);
    sink = ext_to_double(one + one);
    platform_fp_checkpoint();
    std::exit(0);
}

TEST(FpMaskDeathTest, StaleFlagsDoNotTrapOnceUnmasked)
{
    EXPECT_EXIT(stale_flags_then_arithmetic(), testing::ExitedWithCode(0), "");
}

TEST(FpMaskDeathTest, MaskedKindsDoNotTrap)
{
    EXPECT_EXIT(
        {
            fault_scenarios::masked_kinds_only();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// ---- The scenarios that fault_case runs as whole programs where there are no death tests

std::string scenario_output_path;

// The scenario with standard output in a file, which the parent reads afterwards.
void run_scenario(const fault_scenarios::Scenario& scenario)
{
    if (!std::freopen(scenario_output_path.c_str(), "w", stdout)) std::exit(99);
    scenario.run();
    std::exit(0);
}

class FaultScenarioDeathTest : public testing::TestWithParam<fault_scenarios::Scenario> {};

TEST_P(FaultScenarioDeathTest, EndsAsTheTableSays)
{
    const fault_scenarios::Scenario& scenario = GetParam();
    scenario_output_path = testing::TempDir() + "dravolin_scenario_" + scenario.name + ".txt";
    std::remove(scenario_output_path.c_str());
    const std::string report = scenario.kind[0] != '\0' ? fault_report_line(scenario.kind) : std::string("^$");
    EXPECT_EXIT(run_scenario(scenario), testing::ExitedWithCode(scenario.status), report);
    std::ifstream file(scenario_output_path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(scenario.output, text.str());
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultScenarioDeathTest, testing::ValuesIn(fault_scenarios::kScenarios),
                         [](const testing::TestParamInfo<fault_scenarios::Scenario>& info) {
                             return std::string(info.param.name);
                         });

#if defined(__linux__) && DRAVOLIN_TARGET_HAS_X87
void check_control_words()
{
    run_fp_setup();
    fpu_control_t cw;
    _FPU_GETCW(cw);
    const fpu_control_t want = _FPU_EXTENDED | _FPU_RC_NEAREST | _FPU_MASK_DM | _FPU_MASK_UM | _FPU_MASK_PM;
    const fpu_control_t relevant = 0x0F3F;  // rounding, precision and the six masks
    const int unmasked = fegetexcept();
    const int rounding = std::fegetround();
    bool right = true;
    if ((cw & relevant) != want) {
        std::fprintf(stderr, "x87 control word %#06x, want %#06x in %#06x\n", static_cast<unsigned>(cw),
                     static_cast<unsigned>(want), static_cast<unsigned>(relevant));
        right = false;
    }
    if (unmasked != (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW)) {
        std::fprintf(stderr, "SSE exceptions unmasked %#x, want invalid, division by zero, overflow\n",
                     static_cast<unsigned>(unmasked));
        right = false;
    }
    if (rounding != FE_TONEAREST) {
        std::fprintf(stderr, "rounding mode %d, want to nearest\n", rounding);
        right = false;
    }
    // MXCSR itself, wherever the processor has SSE: a 32-bit build's kernel does float
    // sums there too, and fegetexcept reads the x87 control word alone on 32-bit x86.
    if (__builtin_cpu_supports("sse")) {
        uint32_t mxcsr;
        __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
        const uint32_t want_sse = 0x0100 | 0x0800 | 0x1000;  // denormal, underflow, inexact masked
        const uint32_t relevant_sse = 0x7F80;                // rounding and the six masks
        if ((mxcsr & relevant_sse) != want_sse) {
            std::fprintf(stderr, "MXCSR %#010x, want %#06x in %#06x\n", static_cast<unsigned>(mxcsr),
                         static_cast<unsigned>(want_sse), static_cast<unsigned>(relevant_sse));
            right = false;
        }
    }
    std::exit(right ? 0 : 1);  // what was wrong is on standard error, which the test shows
}

TEST(FpEnvironmentDeathTest, X87ControlWordAndSseMasks)
{
    EXPECT_EXIT(check_control_words(), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
