// A scripted outside world for tests: it stands in for the port layer's console, memory
// and raw clocks at link time, while the floating-point environment stays real.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeOs {
    // Standard output: written text waits in pending until a flush delivers it.
    std::string pending;
    std::string delivered;
    std::vector<std::string> deliveries;  // what each successful flush delivered
    std::string errors;                   // standard error
    bool open;
    bool char_device;
    int writes;             // write calls so far
    int fail_write_at;      // the write call (0-based) that fails; -1 for none
    int fail_flush_at;      // the flush call (0-based) that fails; -1 for none
    int flushes;

    // Memory.
    bool fail_allocation;
    int allocations;
    int releases;

    // Clocks. The wall clock reads wall_day_ns once, then wall_day_ns + wall_jump_ns:
    // a step of the system time. The steady clock advances by steady_step_ns per read;
    // the processor time clock by cpu_step_ns at each steady read too (one read a pair:
    // a pair's work), whenever it is read itself.
    int64_t wall_day_ns;
    int64_t wall_jump_ns;
    int64_t steady_ns;
    int64_t steady_step_ns;
    int64_t steady_jump_ns;  // added once, before the read steady_jump_at (0-based; -1 never)
    int steady_jump_at;
    int64_t cpu_ns;
    int64_t cpu_step_ns;
    int wall_reads;
    int steady_reads;
    int cpu_reads;
    std::vector<size_t> delivered_at_steady_read;  // delivered.size() at each steady read
    // The read (0-based) of each clock that fails; -1 for none.
    int fail_wall_at;
    int fail_steady_at;
    int fail_cpu_at;

    // Standard error is copied to the real one too: a death test's child shows it there.
    bool echo_errors;
};

extern FakeOs fake_os;

// Back to a quiet world: output open, a file, nothing fails, clocks at 10:00:00.00
// advancing 50 ms per steady read, no processor time used.
void fake_os_reset();

// Nanoseconds since midnight of a time of day.
int64_t fake_day_ns(int hours, int minutes, int seconds, int hundredths);
