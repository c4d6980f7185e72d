// The run's floating-point environment, for the hardware and the software x87 alike.
#pragma once

// The port's environment and fault report (platform_fp_setup), and the software x87's
// trap connected to the same report: its sticky flags cleared, and an unmasked exception
// that it raises ends the run from inside the faulting operation, as the hardware's trap
// does. One place for every port: a build may compute in software on any machine.
void run_fp_setup();
