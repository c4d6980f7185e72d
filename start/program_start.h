// The start of every program of the house, before it does anything else.
#pragma once

// Names the program for every message that the port layer writes on its behalf (a
// floating-point fault, a failed clock, a stop by an outside SIGFPE: "<name>: ..."), then
// sets up the run's floating-point environment (run_fp_setup). name is a literal the
// program keeps for its whole run.
void program_start(const char* name);
