// The driver's working values, file scope and alive for the whole run.
#pragma once

#include <cstdint>

#include "kernel/complex_fft.h"

extern int16_t points;          // transform size currently in use
extern ComplexSample* samples;  // the one sample buffer, SAMPLE_BUFFER_POINTS points
extern int16_t last_result;     // result of the most recent transform
extern double error_sum;        // summed absolute round-trip error
extern uint16_t component_index;  // counter of the comparison pass

// 64 bits: a 16-bit count, doubled in the same width, overflows within a second on a
// current machine.
extern int64_t iterations;  // forward-and-inverse pairs done
extern double start_time;   // clock reading just before the timed loop
extern double now;          // clock reading after each pair
extern double elapsed;      // now - start_time, rounded to double
extern float speed;         // the rate, in millions of floating-point operations per second
extern double time_per_fft;  // seconds per single transform

// The transform both phases run: complex_fft, unless a test puts a faulty one in its
// place to see the driver report it.
extern TransformRoutine driver_transform;
