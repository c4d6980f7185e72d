// printf's %e with a fixed exponent form, the same on every C library.
#pragma once

#include <cstddef>

// Writes value as printf's "%<width>.<precision>e" would, except that the exponent is
// always a sign and at least three digits ("1.00e-004", the "e+000" form), whatever
// the C library's own choice. Right-aligned in width columns. Returns the length
// written, excluding the terminator; the text is cut to fit size.
size_t format_exponent(char* out, size_t size, double value, int width, int precision);

// The length of what snprintf wrote into size bytes, given what it returned: the text cut
// to fit, 0 on an error.
size_t written_length(int length, size_t size);
