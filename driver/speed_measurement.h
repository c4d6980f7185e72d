// The second phase: timed 1024-point round trips and the speed report.
#pragma once

#include <cstdint>

constexpr int16_t SPEED_POINTS = 1024;         // transform size of the measurement
constexpr double MINIMUM_SECONDS = 5.0;        // the loop runs at least this long
constexpr double PAIR_WORK_MILLIONS = 0.108546;  // millions of operations credited per pair

// Announces the measurement, runs forward-and-inverse pairs on samples until at least
// MINIMUM_SECONDS have passed, and prints the rate and the time per transform. Returns
// false only when output could not be written.
bool speed_measurement();
