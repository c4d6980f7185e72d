// The stop requests of the POSIX ports; private to the port layer.
#pragma once

// Notes a request to stop the run by signal, to be acted on at the next stop point, or
// acts on it at once when no run is deferring requests or when an earlier request has
// been waiting for a second already. Another signal sooner after the first is the same
// request.
// Async-signal-safe: called from signal handlers, the fault trap's among them.
void stop_signal_request(int signal_number);
