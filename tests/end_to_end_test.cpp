// The real program, run as a user runs it: to a pipe, a terminal, a file, a full disk.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/expected_texts.h"
#include "tests/support/temp_path.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::regex kResultLine(std::string(kResultLinePattern) + "\n");  // the line and its end

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string read_all(int fd)
{
    std::string text;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
    return text;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Outcome {
    int status;  // exit status, or -1 when it did not exit normally
    std::string err;
    int signal_number;  // the signal that ended it, or 0
};

// Waits for the child; *used, when asked for, gets the processor time it used.
Outcome finish(pid_t child, int err_fd, double* used = nullptr)
{
    Outcome outcome{-1, read_all(err_fd), 0};
    close(err_fd);
    int status = 0;
    struct rusage usage = {};
    wait4(child, &status, 0, &usage);
    if (used != nullptr) {
        *used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal_number = WTERMSIG(status);
    return outcome;
}

// How a test starts the program, beyond where its output goes.
struct Launch {
    std::vector<std::string> environment;  // added variables, "NAME=value"
    const char* program = DRAVOLIN_PATH;
    const char* argument = "ignored";  // the production program ignores it
    bool block_fpe = false;            // SIGFPE blocked, as a parent can hand it down
    bool file_size_zero = false;       // ulimit -f 0
    bool errors_to_output = false;     // 2>&1: standard error where standard output goes
};

// Starts the program with standard output on out_fd (or closed when out_fd is -1) and
// standard error on a pipe whose read end goes to *err_fd (or on out_fd too).
pid_t start(int out_fd, int* err_fd, const Launch& launch = Launch())
{
    int err_pipe[2];
    if (pipe(err_pipe) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        for (const std::string& variable : launch.environment) putenv(strdup(variable.c_str()));
        const struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);  // SIGFPE's default action would write one
        if (launch.file_size_zero) {
            const struct rlimit no_file = {0, 0};
            setrlimit(RLIMIT_FSIZE, &no_file);
        }
        if (launch.block_fpe) {
            sigset_t fpe;
            sigemptyset(&fpe);
            sigaddset(&fpe, SIGFPE);
            sigprocmask(SIG_BLOCK, &fpe, nullptr);  // kept across exec
        }
        dup2(err_pipe[1], STDERR_FILENO);
        if (out_fd >= 0) {
            dup2(out_fd, STDOUT_FILENO);
            if (launch.errors_to_output) dup2(out_fd, STDERR_FILENO);
        } else {
            close(STDOUT_FILENO);
        }
        execl(launch.program, launch.program, launch.argument, "arguments", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(err_pipe[1]);
    *err_fd = err_pipe[0];
    return child;
}

// The program with standard output to a new file at path; -1 when the file cannot be made.
pid_t start_to_file(const std::string& path, int* err_fd, const Launch& launch = Launch())
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -1;
    const pid_t child = start(fd, err_fd, launch);
    close(fd);
    return child;
}

// Runs the program to the end with standard output to a file of its own; *text is what
// the file holds afterwards, and *used, when asked for, the processor time it used.
Outcome run_to_file(const std::string& name, const Launch& launch, std::string* text, double* used = nullptr)
{
    const std::string path = temp_path(name);
    int err_fd = -1;
    const pid_t child = start_to_file(path, &err_fd, launch);
    if (child <= 0) return Outcome{-1, "the program could not be started", 0};
    const Outcome outcome = finish(child, err_fd, used);
    *text = read_file(path);
    return outcome;
}

const char kOverflowReport[] = "dravolin: floating point fault: overflow; the run is stopped.\n";

TEST(EndToEnd, RunsAtLeastFiveSecondsAndPrintsTheTexts)
{
    int out_pipe[2];
    ASSERT_EQ(0, pipe(out_pipe));
    const Clock::time_point began = Clock::now();
    int err_fd = -1;
    const pid_t child = start(out_pipe[1], &err_fd);
    ASSERT_GT(child, 0);
    close(out_pipe[1]);
    const std::string out = read_all(out_pipe[0]);
    close(out_pipe[0]);
    const Outcome outcome = finish(child, err_fd);

    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("", outcome.err);
    // The clock counts whole hundredths, so its 5.00 s can be up to a hundredth short of
    // real time: the loop's start reading may fall late in its hundredth.
    EXPECT_GT(seconds_since(began), 4.99);
    ASSERT_EQ(kHead, out.substr(0, kHead.size()));
    EXPECT_TRUE(std::regex_match(out.substr(kHead.size()), kResultLine)) << out.substr(kHead.size());
}

TEST(EndToEnd, OnATerminalTheSpeedAnnouncementComesSecondsBeforeTheResult)
{
    struct termios raw;
    cfmakeraw(&raw);  // no line-end translation: the bytes arrive as written
    int master;
    const pid_t child = forkpty(&master, nullptr, &raw, nullptr);
    // A container without /dev/pts (or with its pseudo-terminals used up) has no terminal
    // to give: the case cannot be tried there, which is not a fault of the program.
    if (child < 0) GTEST_SKIP() << "no pseudo-terminal to be had here (forkpty: " << std::strerror(errno) << ")";
    if (child == 0) {
        execl(DRAVOLIN_PATH, DRAVOLIN_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    const Clock::time_point began = Clock::now();
    std::string text;
    double announced = -1, reported = -1;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(master, chunk, sizeof chunk);
        if (got <= 0) break;  // EIO once the program has ended
        text.append(chunk, static_cast<size_t>(got));
        if (announced < 0 && text.size() >= kHead.size()) announced = seconds_since(began);
        if (reported < 0 && text.find("SPEED:") != std::string::npos) reported = seconds_since(began);
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(kHead, text.substr(0, kHead.size()));
    ASSERT_GE(announced, 0.0);
    ASSERT_GE(reported, 0.0);
    EXPECT_LT(announced, 1.0);
    EXPECT_GE(reported - announced, 4.0);
}

TEST(EndToEnd, ToAFileTheTextArrivesAtTheEnd)
{
    const std::string path = temp_path("to_file.txt");
    int err_fd = -1;
    const pid_t child = start_to_file(path, &err_fd);
    ASSERT_GT(child, 0);
    // Well into the run, with the banner and the verdict long since printed: none of it
    // has reached the file yet.
    usleep(2000 * 1000);
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0, info.st_size);
    EXPECT_EQ(0, waitpid(child, nullptr, WNOHANG)) << "the run ended too early";
    const Outcome outcome = finish(child, err_fd);
    EXPECT_EQ(0, outcome.status);
    const std::string text = read_file(path);
    ASSERT_EQ(kHead, text.substr(0, kHead.size()));
    EXPECT_TRUE(std::regex_match(text.substr(kHead.size()), kResultLine));
}

// A run to a file stopped by a signal from another process, well into the timed loop:
// what it had printed is in the file, and it ended by that signal.
struct SignalCase {
    const char* name;
    int signal_number;
    const char* report;
};

const SignalCase kSignals[] = {
    {"Terminate", SIGTERM, ""},
    {"ProcessorTimeLimit", SIGXCPU, ""},
    {"FpeSentFromOutside", SIGFPE,
     "dravolin: stopped by a SIGFPE signal sent from outside; no floating-point fault occurred.\n"},
};

class EndToEndSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndToEndSignal, KeepsThePrintedTextAndEndsByTheSignal)
{
    const std::string path = temp_path(std::string("signal_") + GetParam().name + ".txt");
    int err_fd = -1;
    const pid_t child = start_to_file(path, &err_fd);
    ASSERT_GT(child, 0);
    usleep(1000 * 1000);
    kill(child, GetParam().signal_number);
    const Outcome outcome = finish(child, err_fd);
    EXPECT_EQ(GetParam().signal_number, outcome.signal_number) << "exit status " << outcome.status;
    EXPECT_EQ(GetParam().report, outcome.err);
    EXPECT_EQ(kHead, read_file(path));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndToEndSignal, testing::ValuesIn(kSignals),
                         [](const testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

// The cases that preload a library into the program: not for a statically linked one
// (the i686 build), which takes none.
#if DRAVOLIN_TAKES_PRELOADS

// Variables for a run with a library preloaded: AddressSanitizer's runtime would refuse
// to start when it is not first.
std::vector<std::string> preloading(const std::string& library, std::vector<std::string> more = {})
{
    more.push_back("LD_PRELOAD=" + library);
    more.push_back(std::string("ASAN_OPTIONS=verify_asan_link_order=0:") +
                   (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : ""));
    return more;
}

const char kStalledReport[] =
    "dravolin: the clock stands still or runs slow: the run used 2 s more processor time "
    "than the clock counted; the run is stopped.\n";

// libfaketime: the date frozen, or the clocks slowed. The figure would be a lie: the
// run ends as a stalled clock once it has worked 2 s more than the clock counted, which
// on a busy machine may take many times that in real time.
struct FakeTimeCase {
    const char* name;
    const char* faketime;
};

const FakeTimeCase kFakeTimes[] = {
    {"FrozenDate", "2026-01-01 23:59:58"},
    {"Stopped", "+0 x0"},
    {"AHundredthOfRealTime", "+0 x0.01"},
};

class EndToEndFakeTime : public testing::TestWithParam<FakeTimeCase> {};

TEST_P(EndToEndFakeTime, EndsAsAStalledClock)
{
    if (std::string(DRAVOLIN_FAKETIME_LIB).empty()) {
        GTEST_SKIP() << "libfaketime (Debian's faketime) is not installed";
    }
    Launch launch;
    launch.environment = preloading(DRAVOLIN_FAKETIME_LIB, {std::string("FAKETIME=") + GetParam().faketime});
    std::string text;
    double used = 0;
    const Outcome outcome = run_to_file(std::string("faketime_") + GetParam().name + ".txt", launch, &text, &used);
    EXPECT_EQ(5, outcome.status);
    EXPECT_EQ(kStalledReport, outcome.err);
    EXPECT_EQ(kHead, text);
    // The 2 s, the start-up, and the pairs up to the next check of the processor time.
    EXPECT_LT(used, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, EndToEndFakeTime, testing::ValuesIn(kFakeTimes),
                         [](const testing::TestParamInfo<FakeTimeCase>& info) {
                             return std::string(info.param.name);
                         });

// A clock at half speed falls behind the run's processor time only while the run has a
// processor: at a share s of one, by (s - 0.5) s a second. The run stops once it is 2 s
// ahead; a run that never gets that far ahead in the 10 s the slowed clock takes to count
// its 5 s is one of a busy machine (s below 0.7), which no clock check can tell from a
// slow clock, and it goes through. So the outcome is held to the share the run had: its
// processor time over the real time it took, as the kernel counted them.
TEST(EndToEnd, AClockAtHalfSpeedEndsTheRunThatGetsTwoSecondsAheadOfIt)
{
    if (std::string(DRAVOLIN_FAKETIME_LIB).empty()) {
        GTEST_SKIP() << "libfaketime (Debian's faketime) is not installed";
    }
    Launch launch;
    launch.environment = preloading(DRAVOLIN_FAKETIME_LIB, {"FAKETIME=+0 x0.5"});
    const Clock::time_point began = Clock::now();
    std::string text;
    double used = 0;
    const Outcome outcome = run_to_file("faketime_half.txt", launch, &text, &used);
    const double took = seconds_since(began);
    // How far the processor time got ahead of the slowed clock by the end.
    const double ahead = used - 0.5 * took;
    SCOPED_TRACE("processor time " + std::to_string(used) + " s in " + std::to_string(took) +
                 " s: ahead of the clock by " + std::to_string(ahead) + " s");
    if (outcome.status == 5) {
        EXPECT_EQ(kStalledReport, outcome.err);
        EXPECT_EQ(kHead, text);
        // When the run was 2 s ahead: not before (less the start-up before the clock's
        // anchor), nor long after (the pairs up to the next check of the processor time).
        EXPECT_GT(ahead, 1.5);
        EXPECT_LT(ahead, 3.0);
    } else {
        EXPECT_EQ(0, outcome.status) << "signal " << outcome.signal_number;
        EXPECT_EQ("", outcome.err);
        ASSERT_EQ(kHead, text.substr(0, kHead.size()));
        EXPECT_TRUE(std::regex_match(text.substr(kHead.size()), kResultLine));
        EXPECT_GT(took, 9.9);  // the slowed clock's 5 s
        // Never 2 s ahead: the check comes every 256 pairs, which may add a little.
        EXPECT_LT(ahead, 3.0) << "the run got 2 s ahead of the clock and was not stopped";
    }
}

// Tricks from inside the process: a steady clock that steps back once in the timed loop
// is a failed clock, not midnight; a thread of a preloaded library spinning beside a
// sound clock is not the run's processor time.
TEST(EndToEnd, ASteadyClockThatStepsBackIsAFailedClock)
{
    Launch launch;
    launch.environment = preloading(DRAVOLIN_CLOCK_SHIM, {"DRAVOLIN_SHIM_STEP_BACK_MS=1000"});
    std::string text;
    const Outcome outcome = run_to_file("step_back.txt", launch, &text);
    EXPECT_EQ(4, outcome.status);
    EXPECT_EQ("dravolin: cannot read the steady clock: it went back; the run is stopped.\n", outcome.err);
    EXPECT_EQ(kHead, text);
}

TEST(EndToEnd, AnotherThreadSpinningIsNotTheRunsProcessorTime)
{
    Launch launch;
    launch.environment = preloading(DRAVOLIN_CLOCK_SHIM, {"DRAVOLIN_SHIM_SPIN=1"});
    std::string text;
    const Outcome outcome = run_to_file("spinning_thread.txt", launch, &text);
    EXPECT_EQ(0, outcome.status);
    EXPECT_EQ("", outcome.err);
    ASSERT_EQ(kHead, text.substr(0, kHead.size()));
    EXPECT_TRUE(std::regex_match(text.substr(kHead.size()), kResultLine));
}
#endif  // DRAVOLIN_TAKES_PRELOADS

// timeout(1) sends its SIGTERM to the program and at once to its process group: two
// signals within microseconds, one request, and the output must be kept. (The death
// tests of the stop requests raise the two signals at the same moment of the run.)
TEST(EndToEnd, UnderTimeoutTheOutputIsKept)
{
    if (access("/usr/bin/timeout", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/timeout";
    const std::string path = temp_path("timeout.txt");
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string command = "/usr/bin/timeout 0.5 " DRAVOLIN_PATH " > " + path;
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 124) << "status " << status;
        EXPECT_EQ(kHead, read_file(path)) << "attempt " << attempt;
    }
}

// A run stuck in a write to a pipe that nobody reads still ends on a second signal, once
// the first has gone unanswered for a second.
TEST(EndToEnd, ASecondSignalEndsARunStuckInAWrite)
{
    int out_pipe[2];
    ASSERT_EQ(0, pipe(out_pipe));
    fcntl(out_pipe[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    while (write(out_pipe[1], filler.data(), filler.size()) > 0) {
    }
    fcntl(out_pipe[1], F_SETFL, 0);  // full; the program's writes block
    int err_fd = -1;
    const pid_t child = start(out_pipe[1], &err_fd);
    ASSERT_GT(child, 0);
    close(out_pipe[1]);
    usleep(700 * 1000);
    kill(child, SIGTERM);  // the stop point's flush blocks
    usleep(300 * 1000);
    kill(child, SIGTERM);  // too soon: the same request
    usleep(300 * 1000);
    EXPECT_EQ(0, waitpid(child, nullptr, WNOHANG)) << "ended before the request went unanswered";
    usleep(700 * 1000);
    const Clock::time_point insisted = Clock::now();
    kill(child, SIGTERM);
    const Outcome outcome = finish(child, err_fd);
    EXPECT_LT(seconds_since(insisted), 2.0);
    EXPECT_EQ(SIGTERM, outcome.signal_number) << "exit status " << outcome.status;
    close(out_pipe[0]);
}

// A fault with SIGFPE blocked by the parent is still trapped and reported.
TEST(EndToEnd, AFaultIsReportedWithSigfpeBlockedByTheParent)
{
    Launch launch;
    launch.program = DRAVOLIN_FAULT_RUN_PATH;
    launch.block_fpe = true;
    std::string text;
    const Outcome outcome = run_to_file("fpe_blocked.txt", launch, &text);
    EXPECT_EQ(1, outcome.status) << "signal " << outcome.signal_number;
    EXPECT_EQ(kOverflowReport, outcome.err);
    EXPECT_EQ(kHead, text);
}

// With both outputs in one file, a fault during the accuracy check leaves its
// announcement open: the report starts a line of its own, after standard output's bytes.
TEST(EndToEnd, AReportAfterAnOpenLineStartsALineOfItsOwn)
{
    Launch launch;
    launch.program = DRAVOLIN_FAULT_RUN_PATH;
    launch.argument = "accuracy";
    launch.errors_to_output = true;
    std::string text;
    const Outcome outcome = run_to_file("report_line.txt", launch, &text);
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ(kBanner + kAnnouncement + "\n" + kOverflowReport, text);
}

// A file-size limit is a full disk: the run says so and fails, with nothing lost quietly.
TEST(EndToEnd, AFileSizeLimitIsAFailedWrite)
{
    Launch launch;
    launch.file_size_zero = true;
    std::string text;
    const Outcome outcome = run_to_file("file_size.txt", launch, &text);
    EXPECT_EQ(3, outcome.status) << "signal " << outcome.signal_number;
    EXPECT_EQ("dravolin: cannot write standard output: File too large\n", outcome.err);
}

struct FailureCase {
    const char* name;
    const char* device;  // standard output, or null for a closed descriptor
    const char* report;
};

const FailureCase kFailures[] = {
    {"FullDisk", "/dev/full", "dravolin: cannot write standard output: No space left on device\n"},
    {"ClosedDescriptor", nullptr, "dravolin: standard output is not open\n"},
};

class EndToEndOutputFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(EndToEndOutputFailure, ReportsOnStandardErrorAndFails)
{
    const int fd = GetParam().device ? open(GetParam().device, O_WRONLY) : -1;
    int err_fd = -1;
    const pid_t child = start(fd, &err_fd);
    if (fd >= 0) close(fd);
    ASSERT_GT(child, 0);
    const Outcome outcome = finish(child, err_fd);
    EXPECT_EQ(3, outcome.status);
    EXPECT_EQ(GetParam().report, outcome.err);
}

INSTANTIATE_TEST_SUITE_P(Outputs, EndToEndOutputFailure, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
