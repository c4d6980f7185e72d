// Formatted numbers without the C library: printf's texts, the same on every port. A
// number is read from its bits with integer operations alone, so these run on a machine
// without a coprocessor and never raise a floating-point exception. Converting a double
// takes about 1.2 KB of stack (its exact expansion, up to 767 digits); nothing is kept
// between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// A text being built in a caller's buffer of size bytes. Everything appended is cut to
// fit: at most size - 1 characters are kept, always followed by a terminator (nothing is
// written when size is 0). length counts the characters kept.
struct FormatText {
    char* out;
    size_t size;
    size_t length;
};

// Starts an empty text in out (which the caller owns and keeps).
FormatText format_start(char* out, size_t size);

// Appends piece, a terminated string, as it is.
void format_append(FormatText* text, const char* piece);

// Appends value as printf's "%<width>d" (or "%<width>u") writes it: in decimal, a minus
// sign for a negative value, right-aligned in width columns with spaces (never cut to
// width; 0 for no padding).
void format_append_int(FormatText* text, int32_t value, int width);
void format_append_unsigned(FormatText* text, uint32_t value, int width);

// Appends value as glibc's printf "%<width>.<precision>f" writes it: the exact value of
// the double rounded to precision decimals, to nearest with ties to even; a minus sign
// whenever the sign bit is set (also for -0.0 and for what rounds to zero); "inf",
// "-inf", "nan" or "-nan" for what has no digits; right-aligned in width columns.
// precision is 0 or more; with 0 there is no decimal point.
void format_append_fixed(FormatText* text, double value, int width, int precision);

// The same for a float, as printf writes it widened to double (the same value): taken
// as a float, so that a caller without a coprocessor needs no conversion.
void format_append_fixed_float(FormatText* text, float value, int width, int precision);

// Appends value as glibc's printf "%<width>.<precision>e" writes it, except that the
// exponent is always a sign and at least three digits ("1.00e-004", "2.50e+000"):
// precision + 1 significant digits, rounded as format_append_fixed rounds.
void format_append_exponent(FormatText* text, double value, int width, int precision);

// One-call forms: the text alone in out, cut to fit size. Each returns the length kept,
// without the terminator.
size_t format_fixed(char* out, size_t size, double value, int width, int precision);
size_t format_exponent(char* out, size_t size, double value, int width, int precision);
