// Storage of the driver's working values.
#include "driver/run_state.h"

int16_t points;
ComplexSample* samples;
int16_t last_result;
double error_sum;
uint16_t component_index;

int64_t iterations;
double start_time;
double now;
double elapsed;
float speed;
double time_per_fft;

TransformRoutine driver_transform = complex_fft;
