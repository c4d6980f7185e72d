// Stop requests under WebAssembly: none can come. Nothing delivers a signal to the
// module: node ends the whole process on Ctrl+C by itself, and a web page ends a run by
// ending its worker. The stop points are therefore empty.
#include "platform/platform.h"

void platform_stop_requests_open() {}

void platform_stop_point() {}

void platform_stop_requests_close() {}
