// The program run: set-up, banner, buffer, the two phases, release.
#pragma once

#include "platform/exit_status.h"  // what the returned status means

// Runs the whole program once and returns its exit status.
int dravolin_run();
