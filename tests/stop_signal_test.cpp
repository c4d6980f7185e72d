// Termination signals during a run to a file: what was printed is kept, and the run ends
// by the signal. The real run and port layer, the signal raised by a scripted transform
// at a chosen moment.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "driver/accuracy_check.h"
#include "driver/run.h"
#include "driver/run_state.h"
#include "driver/speed_measurement.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_path.h"

namespace {

struct StopCase {
    const char* name;
    int signal_number;
    int16_t points;  // the transform size during which it comes: the check or the loop
    int calls;       // the how-manieth transform of that size raises it
    int times;       // how many times, at once (timeout(1) sends two)
    const std::string* kept;  // the file's whole content afterwards
    const char* report;       // on standard error
};

const std::string kUpToTheVerdict = kBanner + kAnnouncement + kNormal;
const char kOutsideFpe[] =
    "dravolin: stopped by a SIGFPE signal sent from outside; no floating-point fault occurred";

const StopCase kStops[] = {
    {"InterruptInTheTimedLoop", SIGINT, SPEED_POINTS, 5, 1, &kHead, ""},
    {"TerminateInTheTimedLoop", SIGTERM, SPEED_POINTS, 5, 1, &kHead, ""},
    {"TerminateTwiceAtOnceInTheTimedLoop", SIGTERM, SPEED_POINTS, 5, 2, &kHead, ""},
    {"HangUpInTheTimedLoop", SIGHUP, SPEED_POINTS, 5, 1, &kHead, ""},
    {"ProcessorTimeLimitInTheTimedLoop", SIGXCPU, SPEED_POINTS, 5, 1, &kHead, ""},
    {"OutsideFpeInTheTimedLoop", SIGFPE, SPEED_POINTS, 5, 1, &kHead, kOutsideFpe},
    {"InterruptInTheAccuracyCheck", SIGINT, ACCURACY_POINTS, 1, 1, &kUpToTheVerdict, ""},
    {"InterruptTwiceAtOnceInTheAccuracyCheck", SIGINT, ACCURACY_POINTS, 1, 2, &kUpToTheVerdict, ""},
    {"OutsideFpeInTheAccuracyCheck", SIGFPE, ACCURACY_POINTS, 1, 1, &kUpToTheVerdict, kOutsideFpe},
};

StopCase current;
int calls_seen;
std::string output_path;

int16_t signalling_transform(ComplexSample* x, int16_t n, int16_t direction)
{
    if (n == current.points && ++calls_seen == current.calls) {
        for (int i = 0; i < current.times; ++i) std::raise(current.signal_number);
    }
    return complex_fft(x, n, direction);
}

void run_to_file()
{
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);  // SIGFPE's default action would write one
    if (!std::freopen(output_path.c_str(), "w", stdout)) std::exit(99);
    calls_seen = 0;
    driver_transform = signalling_transform;
    std::exit(dravolin_run());
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class StopSignalDeathTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopSignalDeathTest, KeepsWhatWasPrintedAndEndsByTheSignal)
{
    current = GetParam();
    output_path = temp_path(std::string("stop_") + current.name + ".txt");
    std::remove(output_path.c_str());
    EXPECT_EXIT(run_to_file(), testing::KilledBySignal(current.signal_number), current.report);
    EXPECT_EQ(*current.kept, read_file(output_path));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalDeathTest, testing::ValuesIn(kStops),
                         [](const testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
