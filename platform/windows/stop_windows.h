// The stop requests of the Windows port; private to the port layer.
#pragma once

// Notes a floating-point exception that no arithmetic raised (its saved registers show
// no unmasked flag: another process sent it) as a request to stop, to be acted on at the
// next stop point with the exception's code as the exit status; outside a run it ends
// the process at once. Returns when the interrupted code may go on.
void windows_stop_request_outside_fpe(unsigned long code);
