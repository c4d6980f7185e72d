// A preloaded library that plays tricks on the program from inside its process, for the
// end-to-end tests (LD_PRELOAD=...). Set by environment variables:
//   DRAVOLIN_SHIM_STEP_BACK_MS=N: after the first 1000 readings of CLOCK_MONOTONIC, every
//     reading is N ms lower than the truth: a steady clock that stepped back once;
//   DRAVOLIN_SHIM_SPIN=1: a thread of the library's own spins for the whole run, using
//     processor time beside the program's.
#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace {

using ClockGettime = int (*)(clockid_t, struct timespec*);

std::atomic<long> monotonic_reads;
std::atomic<bool> spin;

long step_back_ms()
{
    static const long value = [] {
        const char* text = std::getenv("DRAVOLIN_SHIM_STEP_BACK_MS");
        return text ? std::atol(text) : 0L;
    }();
    return value;
}

__attribute__((constructor)) void start_spinning()
{
    const char* text = std::getenv("DRAVOLIN_SHIM_SPIN");
    if (text == nullptr || text[0] != '1') return;
    spin = true;
    std::thread([] {
        volatile unsigned long turns = 0;
        while (spin.load(std::memory_order_relaxed)) turns = turns + 1;
    }).detach();
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* out)
{
    static const ClockGettime real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, out);
    if (result != 0 || clock != CLOCK_MONOTONIC || step_back_ms() == 0) return result;
    if (monotonic_reads.fetch_add(1) < 1000) return result;
    long long ns = static_cast<long long>(out->tv_sec) * 1000000000LL + out->tv_nsec - step_back_ms() * 1000000LL;
    out->tv_sec = static_cast<time_t>(ns / 1000000000LL);
    out->tv_nsec = static_cast<long>(ns % 1000000000LL);
    return result;
}
