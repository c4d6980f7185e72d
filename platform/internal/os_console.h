// What the console part of the port layer asks of the OS; private to the port layer.
#pragma once

// True when standard error goes to the same terminal, file or pipe as standard output,
// so that what one writes lands on the other's line.
bool os_stderr_shares_stdout();
