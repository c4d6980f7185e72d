// The run through its real output text, over a scripted outside world.
#include <cfenv>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "driver/accuracy_check.h"
#include "driver/finite_check.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"
#include "kernel/complex_fft_sse2.h"
#include "kernel/complex_fft_variants.h"
#include "measure/clock.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fake_os.h"

namespace {

const std::string kHundredPairsInFiveSeconds =
    "SPEED:   2.171 DRAVOLINS.  Time for 1024 point complex FFT: 0.025 seconds.\n";

// Each test starts from a quiet world and leaves the floating-point environment (which
// the run unmasks) as it found it.
class Driver : public testing::Test {
protected:
    void SetUp() override
    {
        fake_os_reset();
        driver_transform = complex_fft;
        std::fegetenv(&saved_);
    }
    void TearDown() override
    {
        std::fesetenv(&saved_);
        driver_transform = complex_fft;
    }
    std::string output() const { return fake_os.delivered + fake_os.pending; }

private:
    std::fenv_t saved_;
};

TEST_F(Driver, NormalRunPrintsExactlyTheTexts)
{
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
    EXPECT_EQ(kHead + kHundredPairsInFiveSeconds, fake_os.delivered);
    EXPECT_EQ("", fake_os.pending);
    EXPECT_EQ("", fake_os.errors);
    EXPECT_EQ(1, fake_os.allocations);
    EXPECT_EQ(1, fake_os.releases);
    // Every build computes the same bits: the hardware x87 and the software one, GCC and
    // Clang, 32 and 64 bits, Linux and Windows, x86 and ARM.
    EXPECT_EQ(0x1.2f2p-19, error_sum);
}

// The same sum from each instance of the kernel the build has, not only from the one
// complex_fft runs on this processor.
struct KernelInstance {
    const char* name;
    TransformRoutine fft;
};

const KernelInstance kKernelInstances[] = {
    {"Software", complex_fft_software_x87},
#if DRAVOLIN_LONG_DOUBLE_IS_X87
    {"Hardware", complex_fft_hardware_x87},
#endif
#if DRAVOLIN_KERNEL_SSE2_CLONE
    {"WithoutSse2", complex_fft_without_sse2},
    {"Sse2", complex_fft_sse2},
#endif
};

TEST_F(Driver, EveryKernelInstanceGivesTheSameAccuracySum)
{
    for (const KernelInstance& instance : kKernelInstances) {
        SCOPED_TRACE(instance.name);
        fake_os_reset();
        driver_transform = instance.fft;
        EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
        EXPECT_EQ(kHead + kHundredPairsInFiveSeconds, fake_os.delivered);
        EXPECT_EQ(0x1.2f2p-19, error_sum);
    }
}

// The buffer was obtained zero-filled, and the check uses its first 128 components only.
TEST_F(Driver, AccuracyCheckLeavesTheRestOfTheBufferZero)
{
    driver_transform = [](ComplexSample* x, int16_t n, int16_t direction) -> int16_t {
        if (n == ACCURACY_POINTS && direction == FFT_INVERSE) {
            for (unsigned c = 128; c < 2048; ++c) EXPECT_EQ(0.0f, sample_component(x, c)) << c;
        }
        return complex_fft(x, n, direction);
    };
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
}

// A round trip that comes back wrong by 0.25 in one component.
int16_t faulty_round_trip(ComplexSample* x, int16_t n, int16_t direction)
{
    const int16_t result = complex_fft(x, n, direction);
    if (n == ACCURACY_POINTS && direction == FFT_INVERSE) x[5].im += 0.25f;
    return result;
}

TEST_F(Driver, AbnormalRoundTripIsReportedOnItsOwnLineAndTheRunGoesOn)
{
    driver_transform = faulty_round_trip;
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
    EXPECT_EQ(kBanner + kAnnouncement +
                  "\nAccuracy error= 2.50e-001 is abnormal, indicates possible malfunction, rc=0\n" +
                  kSpeedAnnouncement + kHundredPairsInFiveSeconds,
              fake_os.delivered);
}

struct VerdictCase {
    double error_sum;
    int16_t last_result;
    const char* text;
};

const VerdictCase kVerdicts[] = {
    {0.0, 0, " Results normal.\n"},
    {2.26e-6, 0, " Results normal.\n"},
    {0.000099999999999999991, 0, " Results normal.\n"},  // the double just below the limit
    {0.0001, 0, "\nAccuracy error= 1.00e-004 is abnormal, indicates possible malfunction, rc=0\n"},
    {9.996e-5, 0, " Results normal.\n"},
    {0.5, 2, "\nAccuracy error= 5.00e-001 is abnormal, indicates possible malfunction, rc=2\n"},
};

class DriverVerdict : public Driver, public testing::WithParamInterface<VerdictCase> {};

TEST_P(DriverVerdict, ComparesStrictlyWithTheLimit)
{
    error_sum = GetParam().error_sum;
    last_result = GetParam().last_result;
    EXPECT_TRUE(accuracy_verdict());
    EXPECT_EQ(GetParam().text, output());
}

INSTANTIATE_TEST_SUITE_P(Sums, DriverVerdict, testing::ValuesIn(kVerdicts));

TEST_F(Driver, MissingBufferRunsNoPhase)
{
    fake_os.fail_allocation = true;
    EXPECT_EQ(RUN_STATUS_NO_BUFFER, dravolin_run());
    EXPECT_EQ(kBanner, output());
    EXPECT_EQ("dravolin: cannot obtain the 8192-byte sample buffer: out of memory\n", fake_os.errors);
    EXPECT_EQ(0, fake_os.releases);
}

TEST_F(Driver, ClosedOutputRunsNothing)
{
    fake_os.open = false;
    EXPECT_EQ(RUN_STATUS_OUTPUT_FAILED, dravolin_run());
    EXPECT_EQ(0, fake_os.writes);
    EXPECT_EQ(0, fake_os.allocations);
    EXPECT_EQ("dravolin: standard output is not open\n", fake_os.errors);
}

// The five messages are writes 0..4; a failed one stops the run there and is reported.
class DriverWriteFailure : public Driver, public testing::WithParamInterface<int> {};

TEST_P(DriverWriteFailure, StopsTheRunAndFails)
{
    fake_os.fail_write_at = GetParam();
    EXPECT_EQ(RUN_STATUS_OUTPUT_FAILED, dravolin_run());
    EXPECT_EQ(GetParam() + 1, fake_os.writes);
    EXPECT_EQ("dravolin: cannot write standard output: scripted failure\n", fake_os.errors);
    EXPECT_EQ(fake_os.allocations, fake_os.releases);
}

INSTANTIATE_TEST_SUITE_P(EachMessage, DriverWriteFailure, testing::Range(0, 5));

TEST_F(Driver, FailedFinalFlushFails)
{
    fake_os.fail_flush_at = 0;  // to a file, the only flush is the last one
    EXPECT_EQ(RUN_STATUS_OUTPUT_FAILED, dravolin_run());
    EXPECT_EQ("dravolin: cannot write standard output: scripted failure\n", fake_os.errors);
}

TEST_F(Driver, FailedFlushToAConsoleStopsTheRun)
{
    fake_os.char_device = true;
    fake_os.fail_flush_at = 1;  // the accuracy announcement
    EXPECT_EQ(RUN_STATUS_OUTPUT_FAILED, dravolin_run());
    EXPECT_EQ(2, fake_os.writes);
}

TEST_F(Driver, ToAConsoleEachMessageIsPushedOutAtOnce)
{
    fake_os.char_device = true;
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
    const std::vector<std::string> want = {kBanner, kAnnouncement, kNormal, kSpeedAnnouncement,
                                           kHundredPairsInFiveSeconds};
    EXPECT_EQ(want, fake_os.deliveries);
    // Reads 0 and 1 are the start-up anchor and start_time: the announcement is out first.
    ASSERT_GE(fake_os.delivered_at_steady_read.size(), 2u);
    EXPECT_EQ(kHead.size(), fake_os.delivered_at_steady_read[1]);
}

TEST_F(Driver, ToAFileOutputIsHeldUntilTheEnd)
{
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
    ASSERT_EQ(1u, fake_os.deliveries.size());
    for (size_t delivered : fake_os.delivered_at_steady_read) EXPECT_EQ(0u, delivered);
}

// ---- The timed loop against a scripted clock ---------------------------------------

constexpr int64_t kMillisecond = 1000000LL;
constexpr int64_t kSecond = 1000 * kMillisecond;
constexpr int64_t kHour = 3600 * kSecond;

struct LoopCase {
    const char* name;
    int64_t start_ns;     // the time of day of start_time
    int64_t pair_ns;      // steady time per pair (one steady read per pair)
    int64_t wall_jump_ns;  // a step of the system time after start-up
    int64_t iterations;
    double elapsed;
    const char* result_line;
};

const LoopCase kLoops[] = {
    {"HundredPairsInFiveSeconds", fake_day_ns(10, 0, 0, 0), 50 * kMillisecond, 0, 100, 5.0,
     "SPEED:   2.171 DRAVOLINS.  Time for 1024 point complex FFT: 0.025 seconds.\n"},
    {"FirstReadingAtFiveSeconds", fake_day_ns(10, 0, 0, 0), 5 * kSecond, 0, 1, 5.0,
     "SPEED:   0.022 DRAVOLINS.  Time for 1024 point complex FFT: 2.500 seconds.\n"},
    {"FirstReadingPastFiveSeconds", fake_day_ns(10, 0, 0, 0), 7500 * kMillisecond, 0, 1, 7.5,
     "SPEED:   0.014 DRAVOLINS.  Time for 1024 point complex FFT: 3.750 seconds.\n"},
    {"StartTwoSecondsBeforeMidnight", fake_day_ns(23, 59, 58, 0), 50 * kMillisecond, 0, 100, 5.0,
     "SPEED:   2.171 DRAVOLINS.  Time for 1024 point complex FFT: 0.025 seconds.\n"},
    {"SystemTimeStepsAnHourBack", fake_day_ns(10, 0, 0, 0), 50 * kMillisecond, -kHour, 100, 5.0,
     "SPEED:   2.171 DRAVOLINS.  Time for 1024 point complex FFT: 0.025 seconds.\n"},
    {"SystemTimeStepsAnHourAhead", fake_day_ns(10, 0, 0, 0), 50 * kMillisecond, kHour, 100, 5.0,
     "SPEED:   2.171 DRAVOLINS.  Time for 1024 point complex FFT: 0.025 seconds.\n"},
    {"SlowerPairs", fake_day_ns(12, 0, 0, 0), 1250 * kMillisecond, 0, 4, 5.0,
     "SPEED:   0.087 DRAVOLINS.  Time for 1024 point complex FFT: 0.625 seconds.\n"},
};

class DriverLoop : public Driver, public testing::WithParamInterface<LoopCase> {};

TEST_P(DriverLoop, EndsAtFiveSecondsOfRealTime)
{
    const LoopCase c = GetParam();
    // Start-up anchors the clock one steady read before start_time is taken.
    fake_os.wall_day_ns = c.start_ns - c.pair_ns;
    fake_os.wall_jump_ns = c.wall_jump_ns;
    fake_os.steady_step_ns = c.pair_ns;
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
    EXPECT_EQ(c.iterations, iterations);
    EXPECT_EQ(c.elapsed, elapsed);
    const std::string text = output();
    EXPECT_EQ(kSpeedAnnouncement + c.result_line,
              text.substr(text.find(kSpeedAnnouncement)));
}

INSTANTIATE_TEST_SUITE_P(Clocks, DriverLoop, testing::ValuesIn(kLoops),
                         [](const testing::TestParamInfo<LoopCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Clocks that fail or stand still -----------------------------------------------

// Death tests, where there are any (not on WebAssembly).
#if GTEST_HAS_DEATH_TEST

struct ClockFaultCase {
    const char* name;
    int64_t steady_step_ns;  // clock time per pair
    int64_t cpu_step_ns;     // processor time per pair
    int64_t wall_day_ns;     // the local time of day at start-up
    int steady_jump_at;      // the steady read before which the clock jumps; -1 for none
    int64_t steady_jump_ns;
    int fail_wall_at;        // the failing read of each clock, -1 for none
    int fail_steady_at;
    int fail_cpu_at;
    int status;
    const char* report;  // on standard error
};

const char kStalled[] =
    "dravolin: the clock stands still or runs slow: the run used 2 s more processor time than "
    "the clock counted; the run is stopped.";

const int64_t kTen = fake_day_ns(10, 0, 0, 0);
const char kWentBack[] = "dravolin: cannot read the steady clock: it went back; the run is stopped.";

const ClockFaultCase kClockFaults[] = {
    // A single thread busy all the time uses processor time as fast as real time passes.
    {"SoundClockFullyBusy", kMillisecond, kMillisecond, kTen, -1, 0, -1, -1, -1, RUN_STATUS_DONE, ""},
    // Processor time short of clock time: a stopped process, a busy machine.
    {"SoundClockMostlyWaiting", 50 * kMillisecond, kMillisecond, kTen, -1, 0, -1, -1, -1, RUN_STATUS_DONE, ""},
    // Processor accounting a tenth ahead stays far within the margin over 5 s.
    {"ProcessorTimeATenthAhead", 900000, kMillisecond, kTen, -1, 0, -1, -1, -1, RUN_STATUS_DONE, ""},
    {"FrozenClock", 0, kMillisecond, kTen, -1, 0, -1, -1, -1, RUN_STATUS_CLOCK_STALLED, kStalled},
    {"ClockAtAThirdOfRealTime", kMillisecond, 3 * kMillisecond, kTen, -1, 0, -1, -1, -1, RUN_STATUS_CLOCK_STALLED,
     kStalled},
    {"WallClockUnreadable", kMillisecond, kMillisecond, kTen, -1, 0, 0, -1, -1, RUN_STATUS_CLOCK_FAILED,
     "dravolin: cannot read the local time of day: scripted clock failure; the run is stopped."},
    {"SteadyClockUnreadableAtStartUp", kMillisecond, kMillisecond, kTen, -1, 0, -1, 0, -1, RUN_STATUS_CLOCK_FAILED,
     "dravolin: cannot read the steady clock: scripted clock failure; the run is stopped."},
    {"SteadyClockFailsInTheLoop", kMillisecond, kMillisecond, kTen, -1, 0, -1, 10, -1, RUN_STATUS_CLOCK_FAILED,
     "dravolin: cannot read the steady clock: scripted clock failure; the run is stopped."},
    {"ProcessorTimeClockUnreadable", kMillisecond, kMillisecond, kTen, -1, 0, -1, -1, 0, RUN_STATUS_CLOCK_FAILED,
     "dravolin: cannot read the processor time clock: scripted clock failure; the run is stopped."},
    // Only midnight may take the time of day back; a steady clock that goes back is
    // broken, not a day boundary, and must not end the loop with a figure.
    {"SteadyClockGoesBackInTheLoop", kMillisecond, kMillisecond, kTen, 20, -2 * kSecond, -1, -1, -1,
     RUN_STATUS_CLOCK_FAILED, kWentBack},
    {"SteadyClockGoesBackJustAfterMidnight", kMillisecond, kMillisecond, 0, 3, -1500 * kMillisecond, -1,
     -1, -1, RUN_STATUS_CLOCK_FAILED, kWentBack},
    {"SteadyClockJumpsAheadIsStolenTime", kMillisecond, kMillisecond, kTen, 20, 2 * kSecond, -1, -1, -1,
     RUN_STATUS_DONE, ""},
};

void run_with_clocks(const ClockFaultCase& c)
{
    fake_os_reset();
    fake_os.echo_errors = true;
    fake_os.steady_step_ns = c.steady_step_ns;
    fake_os.cpu_step_ns = c.cpu_step_ns;
    fake_os.wall_day_ns = c.wall_day_ns;
    fake_os.steady_jump_at = c.steady_jump_at;
    fake_os.steady_jump_ns = c.steady_jump_ns;
    fake_os.fail_wall_at = c.fail_wall_at;
    fake_os.fail_steady_at = c.fail_steady_at;
    fake_os.fail_cpu_at = c.fail_cpu_at;
    std::exit(dravolin_run());
}

class DriverClockDeathTest : public Driver, public testing::WithParamInterface<ClockFaultCase> {};

TEST_P(DriverClockDeathTest, EndsTheRunWithItsOwnStatus)
{
    EXPECT_EXIT(run_with_clocks(GetParam()), testing::ExitedWithCode(GetParam().status),
                GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DriverClockDeathTest, testing::ValuesIn(kClockFaults),
                         [](const testing::TestParamInfo<ClockFaultCase>& info) {
                             return std::string(info.param.name);
                         });
#endif

// Readings carry hundredths in binary doubles, so some nominal 5.00 s differences come
// out just below 5.0 in extended precision. Such a difference must not end the loop.
TEST_F(Driver, NominalFiveSecondsJustBelowFiveRunsOneMorePair)
{
    int start = -1;
    for (int h = 0; h < 8640000 - 500 && start < 0; ++h) {
        const TimeOfDay a = {static_cast<uint8_t>(h / 360000), static_cast<uint8_t>(h / 6000 % 60),
                             static_cast<uint8_t>(h / 100 % 60), static_cast<uint8_t>(h % 100)};
        const int e = h + 500;
        const TimeOfDay b = {static_cast<uint8_t>(e / 360000), static_cast<uint8_t>(e / 6000 % 60),
                             static_cast<uint8_t>(e / 100 % 60), static_cast<uint8_t>(e % 100)};
        const long double difference =
            static_cast<long double>(clock_seconds_of(&b)) - clock_seconds_of(&a);
        if (difference < MINIMUM_SECONDS) start = h;
    }
    ASSERT_GE(start, 0) << "no start reading gives a difference below 5.0 here";

    fake_os.steady_step_ns = 50 * kMillisecond;
    fake_os.wall_day_ns = start * 10 * kMillisecond - fake_os.steady_step_ns;
    EXPECT_EQ(RUN_STATUS_DONE, dravolin_run());
    EXPECT_EQ(101, iterations);
    EXPECT_NEAR(5.05, elapsed, 1e-9);
}

// ---- Faults that raise no flag ----------------------------------------------------

// Death tests, where there are any (not on WebAssembly).
#if GTEST_HAS_DEATH_TEST
// Where nothing raises a flag (valgrind, an emulator), a fault's NaN or infinity is what
// it leaves. A transform that writes such bits with no arithmetic at all stands in for
// one: the run must still end through the fault report, before any verdict or figure.
struct NonFiniteCase {
    const char* name;
    int16_t points;      // the phase whose transform leaves the value
    int call;            // the how-manieth transform of that size
    uint32_t bits;       // written into a component
    const char* report;  // on standard error
};

const char kInvalidReport[] = "dravolin: floating point fault: invalid operation; the run is stopped.";
const char kOverflowReport[] = "dravolin: floating point fault: overflow; the run is stopped.";

const NonFiniteCase kNonFinites[] = {
    {"NanInTheAccuracyCheck", ACCURACY_POINTS, 2, 0x7FC00000u, kInvalidReport},
    {"InfinityInTheAccuracyCheck", ACCURACY_POINTS, 2, 0xFF800000u, kOverflowReport},
    {"NanInTheTimedLoop", SPEED_POINTS, 6, 0xFFC00001u, kInvalidReport},
    {"InfinityInTheTimedLoop", SPEED_POINTS, 6, 0x7F800000u, kOverflowReport},
};

NonFiniteCase non_finite;
int non_finite_calls;

int16_t poisoning_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    if (n == non_finite.points && ++non_finite_calls >= non_finite.call) {
        std::memcpy(&x[n / 2].im, &non_finite.bits, sizeof non_finite.bits);
        return FFT_OK;  // no arithmetic on it: nothing raises a flag
    }
    return complex_fft(x, n, direction);
}

void run_leaving(const NonFiniteCase& c)
{
    fake_os_reset();
    fake_os.echo_errors = true;
    non_finite = c;
    non_finite_calls = 0;
    driver_transform = poisoning_transform;
    std::exit(dravolin_run());
}

class DriverNonFiniteDeathTest : public Driver, public testing::WithParamInterface<NonFiniteCase> {};

TEST_P(DriverNonFiniteDeathTest, EndsTheRunAsTheFaultItShows)
{
    EXPECT_EXIT(run_leaving(GetParam()), testing::ExitedWithCode(RUN_STATUS_FP_FAULT), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(Values, DriverNonFiniteDeathTest, testing::ValuesIn(kNonFinites),
                         [](const testing::TestParamInfo<NonFiniteCase>& info) {
                             return std::string(info.param.name);
                         });
#endif

// The classification itself: overflow outranks invalid wherever the two are left.
TEST(NonFiniteValues, AnInfinityAnywhereIsAnOverflow)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float mixed[] = {1.0f, nan, -inf, nan};
    const float finite[] = {0.0f, -0.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    const double wide[] = {1.0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(X87_FLAG_OVERFLOW, nonfinite_floats(mixed, 4));
    EXPECT_EQ(X87_FLAG_INVALID, nonfinite_floats(mixed, 2));
    EXPECT_EQ(0u, nonfinite_floats(finite, 4));
    EXPECT_EQ(X87_FLAG_INVALID, nonfinite_doubles(wide, 2));
    EXPECT_EQ(0u, nonfinite_doubles(wide, 1));
}

}  // namespace
