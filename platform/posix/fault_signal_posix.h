// The SIGFPE trap of the POSIX ports; private to the port layer.
#pragma once

// Routes SIGFPE to the fault report, naming the kind from the signal's code.
void install_fault_signal_posix();
