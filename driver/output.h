// Standard output for the program's messages, flushed as a console user expects.
#pragma once

// Decides the flushing: to a character device every message is pushed out at once, so
// a phase is on screen before it runs; to a file or pipe output is buffered and goes
// out in blocks and at the end. Returns false when standard output is not open.
bool output_open();

// Prints one message. Returns false when it could not be written.
bool output_message(const char* text);

// Pushes out whatever is still buffered. Returns false when that failed.
bool output_close();
