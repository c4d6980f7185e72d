// Text to standard output through the port layer alone (the DOS programs have no stdio),
// for the check's report and the kernel hash lines. A failed write is remembered until
// the end, where text_flush says whether everything went out.
#pragma once

#include <cstdint>

void text_put(const char* text);
// value in decimal, a minus sign in front when negative (format_append_int's text).
void text_put_decimal(int32_t value);
// value's lowest digits hexadecimal digits (1 to 16), in lower case, zeros in front.
void text_put_hex(uint64_t value, int digits);
// Flushes standard output: true when every write and the flush went through.
bool text_flush();
