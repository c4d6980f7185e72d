// Stop requests under WebAssembly: none can come. Nothing delivers a signal to the
// module: node ends the whole process on Ctrl+C by itself, and the web page offers no
// stop (a run ends when it is done, or with the page). The stop points are therefore
// empty.
#include "platform/platform.h"

void platform_stop_requests_open() {}

void platform_stop_point() {}

void platform_stop_requests_close() {}
